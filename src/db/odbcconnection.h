#pragma once

#include <QString>

// The site values that say where the SQL Server database is.
struct ServerSite
{
    QString driver;      // ODBC driver name, e.g. "ODBC Driver 17 for SQL Server"
    QString host;        // server host name
    QString database;    // database (catalog) name
    QString workstation; // workstation name the server records
};

// What Qt's ODBC driver needs to connect: the connection string and the connect options.
struct OdbcSettings
{
    QString connectionString;
    QString connectOptions;
};

// Both connections use the operating-system account (a trusted connection): no user name, no
// password, and the driver is never allowed to prompt (Qt's ODBC driver connects with
// SQL_DRIVER_NOPROMPT). Nothing secret is stored in the string.
namespace odbc {

// The user check's private connection: as the main one, plus prepared statements through temporary
// procedures, character translation on, the fixed workstation name, no encryption and a packet size
// of 4096 bytes (a connect option: the drivers take it as an attribute, not as a string keyword).
OdbcSettings userCheckConnection(const ServerSite& site);

// The main connection: driver, trusted connection, database and server only.
OdbcSettings mainConnection(const ServerSite& site);

// A value as an ODBC connection string takes it: wrapped in braces when it holds ';', '{', '}' or
// '=' or leading/trailing blanks, with '}' doubled.
QString quoteValue(const QString& value);

} // namespace odbc
