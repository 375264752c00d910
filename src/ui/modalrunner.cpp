/*
 * Runs dialogs modally through QDialog::exec, which returns when the dialog closes.
 */
#include "ui/modalrunner.h"

#include <QDialog>

int ExecModalRunner::run(QDialog& dialog)
{
    return dialog.exec();
}
