#include "modalrunner.h"

#include <QDialog>

int ExecModalRunner::run(QDialog& dialog)
{
    return dialog.exec();
}

int ScriptedModalRunner::run(QDialog& dialog)
{
    m_titles.append(dialog.windowTitle());
    dialog.setResult(QDialog::Rejected);
    // Shown for real so that the window's show handlers run and its widgets get their geometry.
    dialog.show();
    if (!m_actions.isEmpty()) {
        const Action action = m_actions.takeFirst();
        action(dialog);
    }
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}
