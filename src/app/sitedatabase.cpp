/*
 * Opens the site's database from constants fixed at build time: SQL Server through ODBC when a
 * server host is set, otherwise the embedded file.
 */
#include "app/sitedatabase.h"

#include "db/connection.h"
#include "db/odbcconnection.h"
#include "deficit_site.h"
#include "embedded/embeddeddatabase.h"

namespace sitedatabase {

namespace {

ServerSite serverSite()
{
    return {QString::fromUtf8(site::odbcDriver), QString::fromUtf8(site::serverHost),
            QString::fromUtf8(site::database), QString::fromUtf8(site::workstation)};
}

QString embeddedPath()
{
    return QString::fromUtf8(site::embeddedDatabase);
}

} // namespace

bool isEmbedded()
{
    // A host made only of spaces counts as none.
    return QString::fromUtf8(site::serverHost).trimmed().isEmpty();
}

std::unique_ptr<Connection> openUserCheckConnection(const QString& login)
{
    if (isEmbedded())
        return embedded::openOrCreate(embeddedPath(), login);
    // The two connections take separate ODBC settings built from the same site.
    const OdbcSettings settings = odbc::userCheckConnection(serverSite());
    return Connection::openOdbc(settings.connectionString, settings.connectOptions);
}

std::unique_ptr<Connection> openMainConnection(const QString& login)
{
    // Unlike the user check, the main connection does not create a missing file: MustExist refuses
    // it.
    if (isEmbedded())
        return Connection::openEmbedded(embeddedPath(), embedded::procedures(login),
                                        Connection::EmbeddedFile::MustExist);
    const OdbcSettings settings = odbc::mainConnection(serverSite());
    return Connection::openOdbc(settings.connectionString, settings.connectOptions);
}

} // namespace sitedatabase
