#include "messages.h"

#include <QApplication>

void Messages::inform(const QString& text, const QString& title)
{
    show({text, title, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok});
}

bool Messages::ask(const QString& text, const QString& title, QMessageBox::Icon icon,
                   QMessageBox::StandardButton defaultButton)
{
    return show({text, title, QMessageBox::Yes | QMessageBox::No, icon, defaultButton}) == QMessageBox::Yes;
}

QMessageBox::StandardButton BoxMessages::show(const Message& message)
{
    // A lone carriage return ends a line in the program's messages, as it did on the original
    // platform; Qt's label breaks lines only at line feeds.
    QString text = message.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QMessageBox box(message.icon, message.title, text, message.buttons, QApplication::activeWindow());
    if (message.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(message.defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton ScriptedMessages::show(const Message& message)
{
    m_shown.append(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (m_defaultAnswer != QMessageBox::NoButton)
        return m_defaultAnswer;
    if (message.defaultButton != QMessageBox::NoButton)
        return message.defaultButton;
    return QMessageBox::Ok;
}

QStringList ScriptedMessages::texts() const
{
    QStringList result;
    for (const Message& message : m_shown)
        result.append(message.text);
    return result;
}
