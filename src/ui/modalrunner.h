#pragma once

#include <QList>
#include <QStringList>
#include <functional>

class QDialog;

// The one way the program shows a window modally. Windows take it from services() (services.h).
class ModalRunner
{
public:
    virtual ~ModalRunner() = default;
    // Shows the dialog modally and returns its result (QDialog::Accepted, Rejected or done()'s code).
    virtual int run(QDialog& dialog) = 0;
};

// The real one: QDialog::exec().
class ExecModalRunner : public ModalRunner
{
public:
    int run(QDialog& dialog) override;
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
