/*
 * Provides the site's start-up environment and runs the program through it. The login is read
 * once, the user check decides whether to go on, and then the main connection, main window, data
 * module and line editor are built as locals before the event loop runs. Everything runs inside
 * ui::guarded, so a failure at any step ends with status 1.
 */
#include "app/startup.h"

#include "app/form_gl.h"
#include "app/sitedatabase.h"
#include "db/connection.h"
#include "deficit_site.h"
#include "reference/datamodule.h"
#include "requests/form_za_sp_r.h"
#include "requests/requeststab.h"
#include "session/platform.h"
#include "session/unit1.h"
#include "ui/guard.h"
#include "ui/services.h"

#include <QApplication>
#include <QScreen>

StartupEnvironment StartupEnvironment::site()
{
    StartupEnvironment environment;
    environment.loginName = [](bool* ok) { return platform::loginName(ok); };
    environment.openUserCheckConnection = [](const QString& login) {
        return sitedatabase::openUserCheckConnection(login);
    };
    environment.openMainConnection = [](const QString& login) { return sitedatabase::openMainConnection(login); };
    environment.developerLogin = QString::fromUtf8(site::developerLogin);
    environment.eventLoop = [](TForm_GL& mainWindow) {
        // Centred on the desktop.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            mainWindow.move(screen->availableGeometry().center() - mainWindow.rect().center());
        mainWindow.show();
        return QApplication::exec();
    };
    return environment;
}

int runProgram(const StartupEnvironment& environment)
{
    int status = 1;
    const bool finished = ui::guarded([&] {
        bool nameOk = false;
        const QString login = environment.loginName(&nameOk);
        UserCheckEnvironment check;
        // The check replays the name and ok flag read once above, so the login source is asked
        // only once.
        check.loginName = [&](bool* ok) {
            *ok = nameOk;
            return login;
        };
        check.openPrivateConnection = [&] { return environment.openUserCheckConnection(login); };
        check.developerLogin = environment.developerLogin;
        check.messages = &messages();
        if (!prov_polz(check)) {
            status = 0;
            return;
        }

        std::unique_ptr<Connection> ADOConnection1 = environment.openMainConnection(login);
        // Locals are destroyed in reverse order, so the line editor and data module go before the
        // main window, and the connection outlives all three.
        TForm_GL Form_GL(*ADOConnection1, Tek_polz());
        TDM DM(*ADOConnection1);
        Form_GL.setDataModule(DM);
        TForm_za_sp_R Form_za_sp_R(Tek_polz(), DM, *ADOConnection1, *Form_GL.TabSheet_za(), &Form_GL);
        Form_GL.setLineEditor(Form_za_sp_R);
        status = environment.eventLoop(Form_GL);
    });
    return finished ? status : 1;
}
