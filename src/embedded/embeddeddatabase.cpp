#include "embedded/embeddeddatabase.h"

#include "db/dberror.h"
#include "embedded/plantdata.h"
#include "embedded/sqlrun.h"
#include "embedded/storedprocedures.h"

#include <QFile>
#include <QSqlError>

using namespace Qt::StringLiterals;

// Qt resources of a static library are registered explicitly; this must run outside any namespace.
static void registerSchemaResources()
{
    Q_INIT_RESOURCE(embedded);
}

namespace embedded {

namespace {

const char* const schemaScripts[] = {":/embedded/sql/tables.sql", ":/embedded/sql/views.sql",
                                     ":/embedded/sql/triggers.sql", ":/embedded/sql/column_kinds.sql"};

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(u"Embedded schema resource %1 is missing."_s.arg(path));
    return QString::fromUtf8(file.readAll());
}

// Runs the body in one transaction of the connection's database, rolled back when it throws.
template <typename F> void inOneTransaction(Connection& connection, F&& body)
{
    QSqlDatabase& db = connection.database();
    if (!db.transaction())
        throw DbError(db.lastError().text(), u"BEGIN"_s);
    try {
        body(db);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw DbError(db.lastError().text(), u"COMMIT"_s);
}

} // namespace

std::shared_ptr<EmbeddedProcedures> procedures(const QString& sessionLogin)
{
    return std::make_shared<StoredProcedures>(sessionLogin);
}

bool isEmpty(Connection& connection)
{
    return sql::scalar(connection.database(), u"SELECT count(*) FROM sqlite_master"_s).toInt() == 0;
}

void createSchema(Connection& connection)
{
    registerSchemaResources();
    inOneTransaction(connection, [](QSqlDatabase& db) {
        for (const char* path : schemaScripts)
            sql::runScript(db, readResource(QString::fromUtf8(path)));
    });
    connection.reloadColumnKinds();
}

void fillDemo(Connection& connection, const QString& adminLogin)
{
    inOneTransaction(connection, [&](QSqlDatabase& db) { generatePlant(db, PlantSize{}, adminLogin); });
}

void fillLarge(Connection& connection, int items, int requests, const QString& adminLogin)
{
    inOneTransaction(connection, [&](QSqlDatabase& db) {
        generatePlant(db, PlantSize{items, requests}, adminLogin);
    });
}

std::unique_ptr<Connection> openOrCreate(const QString& path, const QString& login)
{
    std::unique_ptr<Connection> connection = Connection::openEmbedded(path, procedures(login));
    if (isEmpty(*connection)) {
        createSchema(*connection);
        fillDemo(*connection, login);
    }
    return connection;
}

} // namespace embedded
