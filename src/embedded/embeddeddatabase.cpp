#include "embedded/embeddeddatabase.h"

#include "db/dberror.h"
#include "embedded/plantdata.h"
#include "embedded/sqlrun.h"
#include "embedded/storedprocedures.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <filesystem>
#include <system_error>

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

// Runs the body in one transaction of the connection's database, rolled back when it throws. It
// begins as a writer, so that it waits for another connection's write lock. Not logged, unlike the
// connection's own transactions.
template <typename F> void inOneTransaction(Connection& connection, F&& body)
{
    QSqlDatabase& db = connection.database();
    sql::run(db, u"BEGIN IMMEDIATE"_s);
    try {
        body(db);
        sql::run(db, u"COMMIT"_s);
    } catch (...) {
        QSqlQuery(db).exec(u"ROLLBACK"_s);
        throw;
    }
}

// Moves a complete new file into place, unless a file is there already. A hard link is made
// atomically and refused when the name exists; where the file system has no hard links, a rename
// that checks first is the best there is.
bool moveIntoPlace(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::create_hard_link(std::filesystem::path(from.toStdU16String()),
                                      std::filesystem::path(to.toStdU16String()), error);
    if (!error)
        return true;
    if (error == std::errc::file_exists || QFileInfo::exists(to))
        return false;
    if (QFile::rename(from, to))
        return true;
    if (QFileInfo::exists(to))
        return false;
    throw DbError(
        u"Не удаётся создать файл базы данных «%1»: %2"_s.arg(to, QString::fromStdString(error.message())));
}

// A new, empty file beside the target, unique to this build, for SQLite to build the database in; it
// and SQLite's companion files are removed when it goes out of scope (after a move only the extra name
// goes). Throws DbError naming the target when the folder takes no new file.
class NewFile
{
public:
    explicit NewFile(const QString& target)
        : m_path(u"%1.new-%2"_s.arg(QFileInfo(target).absoluteFilePath())
                     .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0')))
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DbError(u"Не удаётся создать файл базы данных «%1»: %2"_s.arg(target, file.errorString()));
    }
    ~NewFile()
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_path + QLatin1String(suffix));
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    QString path() const { return m_path; }

private:
    QString m_path;
};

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

bool createFile(const QString& path, const std::function<void(Connection&)>& fill)
{
    const NewFile file(path);
    {
        std::unique_ptr<Connection> connection = Connection::openEmbedded(
            file.path(), procedures(QString()), Connection::EmbeddedFile::CreateIfMissing);
        createSchema(*connection);
        fill(*connection);
        // Everything into the file itself, so that the file alone is the whole database once moved.
        const QVariant busy = sql::scalar(connection->database(), u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        if (busy.toInt() != 0)
            throw DbError(u"Не удаётся завершить файл базы данных «%1»"_s.arg(path));
    }
    return moveIntoPlace(file.path(), path);
}

std::unique_ptr<Connection> openOrCreate(const QString& path, const QString& login)
{
    // Only a missing file is created: an existing one, whatever it holds, is the database or an error,
    // never something to fill with demo data (its login would become an administrator).
    if (!QFileInfo::exists(path))
        createFile(path, [&](Connection& connection) { fillDemo(connection, login); });
    return Connection::openEmbedded(path, procedures(login), Connection::EmbeddedFile::MustExist);
}

} // namespace embedded
