#include "testdatabase.h"

#include "db/dberror.h"
#include "embedded/embeddeddatabase.h"
#include "embedded/sqlrun.h"

#include <QFile>
#include <QHash>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A broken fixture is a fault of the test itself: QVERIFY cannot leave a constructor or a helper that
// returns a value, so the test program stops with SQLite's text and the statement.
[[noreturn]] void failTest(const DbError& error)
{
    qFatal("TestDatabase: %s\n  statement: %s", qPrintable(error.text()), qPrintable(error.statement()));
}

// The demo plant is built once per test program and administrator login, then copied: it is the
// same every time (fixed seed, dates counted from today), and a copy is much cheaper than a build.
QString demoTemplate(const QString& adminLogin)
{
    static QTemporaryDir folder;
    static QHash<QString, QString> templates;
    const auto found = templates.constFind(adminLogin);
    if (found != templates.cend())
        return *found;
    const QString path = folder.filePath(u"demo-%1.sqlite"_s.arg(templates.size()));
    {
        auto connection = Connection::openEmbedded(path, embedded::procedures(adminLogin));
        embedded::createSchema(*connection);
        embedded::fillDemo(*connection, adminLogin);
        // Closing the last connection folds the write-ahead log into the file, which is then whole.
    }
    templates.insert(adminLogin, path);
    return path;
}

} // namespace

TestDatabase::TestDatabase(Content content, const QString& adminLogin)
{
    if (!m_dir.isValid())
        qFatal("TestDatabase: no temporary folder");
    m_path = m_dir.filePath(u"deficit-test.sqlite"_s);
    try {
        if (content == Content::Demo) {
            if (!QFile::copy(demoTemplate(adminLogin), m_path))
                qFatal("TestDatabase: cannot copy the demo database");
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
            m_connection = Connection::openEmbedded(m_path, embedded::procedures(adminLogin));
        } else {
            m_connection = Connection::openEmbedded(m_path, embedded::procedures(adminLogin));
            embedded::createSchema(*m_connection);
        }
    } catch (const DbError& error) {
        failTest(error);
    }
}

TestDatabase::~TestDatabase() = default;

void TestDatabase::exec(const QString& sql)
{
    try {
        embedded::sql::runScript(m_connection->database(), sql);
    } catch (const DbError& error) {
        failTest(error);
    }
}

qint64 TestDatabase::insert(const QString& sql, const QVariantList& values)
{
    try {
        return embedded::sql::run(m_connection->database(), sql, values).lastInsertId().toLongLong();
    } catch (const DbError& error) {
        failTest(error);
    }
}

QVariant TestDatabase::value(const QString& sql, const QVariantList& values)
{
    try {
        return embedded::sql::scalar(m_connection->database(), sql, values);
    } catch (const DbError& error) {
        failTest(error);
    }
}

QStringList TestDatabase::rows(const QString& sql, const QVariantList& values)
{
    try {
        QSqlQuery query = embedded::sql::run(m_connection->database(), sql, values);
        QStringList result;
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < query.record().count(); ++i)
                cells.append(query.isNull(i) ? u"NULL"_s : query.value(i).toString());
            result.append(cells.join(u'|'));
        }
        return result;
    } catch (const DbError& error) {
        failTest(error);
    }
}
