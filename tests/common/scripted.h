#pragma once

#include "ui/messages.h"
#include "ui/modalrunner.h"

#include <QList>
#include <QStringList>
#include <functional>

// Test doubles of the two services through which windows talk to the user (ui/services.h).

// Records every message and answers from a queue; when the queue is empty it gives the default
// answer, or the message's default button when no default answer is set.
class ScriptedMessages : public Messages
{
public:
    QMessageBox::StandardButton show(const Message& message) override;

    void enqueueAnswer(QMessageBox::StandardButton answer) { m_answers.append(answer); }
    void setDefaultAnswer(QMessageBox::StandardButton answer) { m_defaultAnswer = answer; }

    const QList<Message>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<Message> m_shown;
    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_defaultAnswer = QMessageBox::NoButton;
};

// For tests: shows the dialog without a nested event loop and lets the next queued action act
// inside it (fill fields, click buttons). A dialog that the action leaves open is rejected, as if
// closed by its title bar. Without a queued action the dialog is rejected at once.
class ScriptedModalRunner : public ModalRunner
{
public:
    using Action = std::function<void(QDialog&)>;

    int run(QDialog& dialog) override;
    void enqueue(Action action) { m_actions.append(std::move(action)); }
    // Window titles of every dialog shown, in order.
    const QStringList& titles() const { return m_titles; }
    int pendingActions() const { return int(m_actions.size()); }

private:
    QList<Action> m_actions;
    QStringList m_titles;
};
