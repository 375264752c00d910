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
    QMessageBox box(message.icon, message.title, message.text, message.buttons, QApplication::activeWindow());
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
