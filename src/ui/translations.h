#pragma once

class QCoreApplication;

namespace ui {

// Loads Qt's own Russian texts, so that standard buttons and dialogs (message box buttons, the print,
// page set-up and file dialogs) read "Да", "Нет", "Отмена" like the rest of the program. Returns
// false when the translation files are not installed (the program then runs with Qt's English).
bool installRussianTranslations(QCoreApplication& application);

} // namespace ui
