#pragma once

#include <QString>

#include <exception>

// The one error type of the report engine: a missing or malformed template, a template that cannot be
// built from the data given, or an output that cannot be written. The engine never shows it; the caller
// decides how (the program shows text() in its standard error message).
class ReportError : public std::exception
{
public:
    explicit ReportError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
