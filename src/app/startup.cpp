#include "startup.h"

#include "app/form_gl.h"
#include "app/sitedatabase.h"
#include "app/unit1.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/platform.h"
#include "deficit_site.h"
#include "reference/datamodule.h"
#include "requests/form_za_sp_r.h"
#include "ui/guard.h"
#include "ui/services.h"

#include <QApplication>

int runProgram()
{
    int status = 1;
    const bool finished = ui::guarded([&] {
        bool nameOk = false;
        const QString login = platform::loginName(&nameOk);
        UserCheckEnvironment environment;
        environment.loginName = [&](bool* ok) {
            *ok = nameOk;
            return login;
        };
        environment.openPrivateConnection = [&] { return sitedatabase::openUserCheckConnection(login); };
        environment.developerLogin = QString::fromUtf8(site::developerLogin);
        environment.messages = &messages();
        if (!prov_polz(environment)) {
            status = 0;
            return;
        }

        std::unique_ptr<Connection> ADOConnection1 = sitedatabase::openMainConnection();
        TForm_GL Form_GL(*ADOConnection1);
        TDM DM(*ADOConnection1);
        Form_GL.setDataModule(DM);
        TForm_za_sp_R Form_za_sp_R(&Form_GL);
        Form_GL.show();
        status = QApplication::exec();
    });
    return finished ? status : 1;
}
