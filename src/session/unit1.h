#pragma once

#include <QString>
#include <functional>
#include <memory>

class Connection;
class Messages;

// The signed-in user: filled once by prov_polz before any window exists, read-only afterwards.
struct TTek_polz
{
    qint32 id_login = 0;
    QString login;      // as the operating system gave it, letter case unchanged
    qint32 КодЦеха = 0; // 0 when the user has no workshop
    QString Цех;        // empty when the user has no workshop or the code matches none
    QString ФИО;
    bool Призн_ИРК = false;
    bool Призн_ОПП = false;
    bool Призн_Адм = false;
    bool test = false; // the developer flag

    // Planning or administration: sees every workshop and edits the purchasing data.
    bool seesAllWorkshops() const { return Призн_ОПП || Призн_Адм; }
};

// The program-wide record, filled by prov_polz. Only start-up reads it: every window is handed the
// user it needs.
const TTek_polz& Tek_polz();

// What the user check needs from outside, replaceable in tests.
struct UserCheckEnvironment
{
    // The operating system's login name; *ok false when it cannot be had.
    std::function<QString(bool* ok)> loginName;
    // Opens the check's own private connection (not the main one).
    std::function<std::unique_ptr<Connection>()> openPrivateConnection;
    // The site's developer login.
    QString developerLogin;
    Messages* messages = nullptr;
};

// Whether a login is the developer's: equal once the letters a to z of both are in capitals; every
// other character must match exactly.
bool isDeveloperLogin(const QString& login, const QString& developerLogin);

// The user check: identifies the operating-system user against the users table over a private
// connection and fills Tek_polz. False (after telling the user) when the login is not registered or
// the system cannot give it. A database error is thrown (DbError): start-up then ends.
bool prov_polz(const UserCheckEnvironment& environment);

// The statement of the check for a login (its apostrophes doubled).
QString userCheckStatement(const QString& login);
