#pragma once

#include <QString>
#include <memory>

class Connection;

// Where this site's database is: SQL Server when a server host was configured at build time,
// otherwise the embedded database file (created with demo data on first use, when no file is there,
// with the given login registered as its administrator; a file that is there but is no sound database
// is refused with an error that names it).
namespace sitedatabase {

bool isEmbedded();

// The user check's private connection.
std::unique_ptr<Connection> openUserCheckConnection(const QString& login);

// The main connection, ADOConnection1, for the signed-in login (the embedded database records it as
// the connected user; SQL Server takes the operating-system account itself).
std::unique_ptr<Connection> openMainConnection(const QString& login);

} // namespace sitedatabase
