#pragma once

#include <QString>
#include <stdexcept>

// A statement, a connection or a dataset operation failed. Carries the server's or the driver's own
// text unchanged, so that the window that shows it can show exactly what the database said.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& text, const QString& statement = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_statement(statement)
    {}

    // The server's or driver's message.
    QString text() const { return m_text; }
    // The statement that failed, as the program composed it (empty for connection errors).
    QString statement() const { return m_statement; }

private:
    QString m_text;
    QString m_statement;
};
