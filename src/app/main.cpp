/*
 * Creates the application, names it, installs Russian translations and keyboard habits, then hands
 * the whole run to runProgram with the site defaults.
 */
#include "app/startup.h"
#include "ui/keyboardhabits.h"
#include "ui/translations.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Дефицит"_s);
    ui::installRussianTranslations(app);
    ui::installKeyboardHabits(app);
    return runProgram();
}
