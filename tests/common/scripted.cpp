/*
 * Implements both scripted doubles: each call first records what was shown, then answers from its
 * queue in order. A test therefore enqueues answers before the call and reads shown() or titles()
 * after it.
 */
#include "common/scripted.h"

#include <QDialog>

QMessageBox::StandardButton ScriptedMessages::show(const Message& message)
{
    m_shown.append(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    if (m_defaultAnswer != QMessageBox::NoButton)
        return m_defaultAnswer;
    if (message.defaultButton != QMessageBox::NoButton)
        return message.defaultButton;
    // Reached only when nothing is queued or set and the message has no default button.
    return QMessageBox::Ok;
}

QStringList ScriptedMessages::texts() const
{
    QStringList result;
    for (const Message& message : m_shown)
        result.append(message.text);
    return result;
}

int ScriptedModalRunner::run(QDialog& dialog)
{
    m_titles.append(dialog.windowTitle());
    // Reset first, so a dialog that the action hides without accepting returns Rejected.
    dialog.setResult(QDialog::Rejected);
    // Shown for real so that the window's show handlers run and its widgets get their geometry.
    dialog.show();
    if (!m_actions.isEmpty()) {
        const Action action = m_actions.takeFirst();
        action(dialog);
    }
    // An action that accepted the dialog has already hidden it, so its Accepted result is returned
    // unchanged.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}
