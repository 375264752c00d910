/*
 * Exercises the database layer: the T-SQL to SQLite text adapter, the parser for "exec" call
 * texts, the ODBC connection-string builders, and an embedded Connection backed by a temporary
 * SQLite file with a fake procedure set. The fixture's open() makes a fresh numbered file per
 * test. It creates table t and the _column_kinds table that maps column names to kinds, reloads
 * those kinds and clears the statement log, so each test's log starts empty. impatientPeer() opens
 * a second connection to the same file, and canWrite() uses it to probe whether the first
 * connection holds the write lock. FakeProcedures lets a test run code inside a procedure call
 * through its during hook.
 */
#include "db/connection.h"
#include "db/dberror.h"
#include "db/odbcconnection.h"
#include "db/tsqladapter.h"

#include <QSqlField>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A procedure set that records its calls and can be told to write a row and then refuse.
class FakeProcedures : public EmbeddedProcedures
{
public:
    // Only "put" and "list" exist; any other name, as in "exec nosuch 1", is reported absent and
    // the connection refuses the call.
    bool has(const QString& name) const override { return name == u"put" || name == u"list"; }
    QStringList parameters(const QString& name) const override
    {
        // Declared parameter order of put; callProcedure matches named arguments against this
        // list, so a missing or unknown name can be detected.
        return name == u"put" ? QStringList{u"@a"_s, u"@b"_s} : QStringList{};
    }
    // "list" answers with a fixed two-row result and writes nothing. "put" inserts (a, b) into t
    // and only then throws if b is "refuse", so the row already exists when the error leaves; the
    // savepoint and transaction tests rely on this to show the insert being undone.
    ProcedureResult call(QSqlDatabase& db, const QString& name, const QVariantList& args) override
    {
        // Records each call as name and argument count, e.g. "put:2".
        calls.append(name + u':' + QString::number(args.size()));
        // Runs before the procedure acts, so a test can observe the connection's lock state while
        // the call is in progress.
        if (during)
            during();
        ProcedureResult result;
        if (name == u"list") {
            result.columns = {u"Нач_компл"_s};
            result.rows = {{u"Иванов И.И."_s}, {u"Петров П.П."_s}};
            return result;
        }
        // Uses the connection's own database handle, so the insert falls inside whatever
        // transaction or savepoint the connection opened around the call.
        QSqlQuery q(db);
        q.prepare(u"INSERT INTO t (a, b) VALUES (?, ?)"_s);
        q.addBindValue(args.value(0));
        q.addBindValue(args.value(1));
        q.exec();
        if (args.value(1).toString() == u"refuse")
            throw DbError(u"refused by the procedure"_s);
        // The return value is ten times @a: 7 gives 70.
        result.returnValue = args.value(0).toInt() * 10;
        return result;
    }
    QStringList calls;
    std::function<void()> during; // runs inside every call, before it acts
};

} // namespace

class tst_connection : public QObject
{
    Q_OBJECT

private:
    // Holds every test's database file for the lifetime of the test object; removed when the
    // object is destroyed.
    QTemporaryDir m_dir;
    // Replaced by each open(), so tests always reach the fake belonging to the latest connection.
    std::shared_ptr<FakeProcedures> m_procedures;
    // The file of the latest open(), reused by impatientPeer().
    QString m_path;
    std::unique_ptr<Connection> open()
    {
        m_procedures = std::make_shared<FakeProcedures>();
        // The static counter gives each call a new file name (t1.sqlite, t2.sqlite, …), so no two
        // tests share a database inside the one directory.
        static int n = 0;
        m_path = m_dir.filePath(u"t%1.sqlite"_s.arg(++n));
        auto c = Connection::openEmbedded(m_path, m_procedures);
        c->exec(u"CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, b TEXT)"_s);
        c->exec(u"CREATE TABLE _column_kinds (name TEXT PRIMARY KEY, kind TEXT)"_s);
        // Declares d a date and f a boolean. logsTextsAsComposedAndTypesValues relies on this to
        // read a text as QDate and an integer as bool.
        c->exec(u"INSERT INTO _column_kinds VALUES ('d', 'date'), ('f', 'boolean')"_s);
        // Kinds are read from the table on reload, so this must follow the insert above.
        c->reloadColumnKinds();
        // Drops the setup statements so log assertions see only the test's own statements.
        c->clearStatementLog();
        return c;
    }
    // Reads the single COUNT(*) cell; the query always yields exactly one row.
    int countRows(Connection& c) { return c.query(u"SELECT COUNT(*) FROM t"_s).rows.first().first().toInt(); }
    // A second connection to the last opened file that does not wait for locks: a write it cannot make
    // at once fails, so it tells whether the first connection holds the write lock.
    std::unique_ptr<Connection> impatientPeer()
    {
        // No procedure set: the peer runs only plain SQL.
        auto peer = Connection::openEmbedded(m_path, nullptr);
        if (!QSqlQuery(peer->database()).exec(u"PRAGMA busy_timeout=0"_s))
            qFatal("busy_timeout refused");
        return peer;
    }
    // True only if the insert succeeds. A success leaves an extra 'peer' row in t.
    static bool canWrite(Connection& peer)
    {
        return QSqlQuery(peer.database()).exec(u"INSERT INTO t (a, b) VALUES (0, 'peer')"_s);
    }

private Q_SLOTS:
    // Each row pairs a T-SQL text with the exact SQLite text expected. dbo. prefixes and "TOP
    // (100) PERCENT" are dropped, and a number glued to a following keyword gets a space. Quoted
    // literals, bracketed names, exponents and hex literals pass unchanged, as do the surrounding
    // blanks and line breaks.
    void adaptsTsqlToSqlite_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("schema prefix and two blanks")
            << u"select * FROM  dbo.View_Заявки WHERE (Код_Цеха =12) ORDER BY Год DESC"_s
            << u"select * FROM  View_Заявки WHERE (Код_Цеха =12) ORDER BY Год DESC"_s;
        QTest::newRow("schema on table.star and columns")
            << u"SELECT dbo.Пользователи_Деф.*, dbo.Таблица_Цеха.Цех FROM  dbo.Пользователи_Деф"_s
            << u"SELECT Пользователи_Деф.*, Таблица_Цеха.Цех FROM  Пользователи_Деф"_s;
        QTest::newRow("top 100 percent")
            << u"SELECT DISTINCT TOP (100) PERCENT Причина\r\nFROM  dbo.Заявки_ИРК"_s
            << u"SELECT DISTINCT Причина\r\nFROM  Заявки_ИРК"_s;
        QTest::newRow("number glued to keyword")
            << u"WHERE Код_Оснастки = 12ORDER BY Приоритетное desc, ДСЕ"_s
            << u"WHERE Код_Оснастки = 12 ORDER BY Приоритетное desc, ДСЕ"_s;
        QTest::newRow("literals untouched") << u"SELECT 'dbo.x TOP (100) PERCENT 12ORDER' FROM [dbo]"_s
                                            << u"SELECT 'dbo.x TOP (100) PERCENT 12ORDER' FROM [dbo]"_s;
        QTest::newRow("bracketed name with blank")
            << u"UPDATE [View_Заявки_сп] SET [Номер запроса]=? WHERE [ID]=?"_s
            << u"UPDATE [View_Заявки_сп] SET [Номер запроса]=? WHERE [ID]=?"_s;
        QTest::newRow("exponent and hexadecimal literals")
            << u"SELECT 1e5, 2.5E3, 1.5e-3, 7E+2, 0x10 FROM t WHERE a = 0x1F"_s
            << u"SELECT 1e5, 2.5E3, 1.5e-3, 7E+2, 0x10 FROM t WHERE a = 0x1F"_s;
        // 12ELSE is still split even though E could start an exponent, while 1e5 and 7E+2 in the
        // row above stay whole.
        QTest::newRow("number glued to a keyword that starts with e")
            << u"SELECT CASE WHEN a = 1 THEN 12ELSE 0 END FROM t"_s
            << u"SELECT CASE WHEN a = 1 THEN 12 ELSE 0 END FROM t"_s;
    }
    void adaptsTsqlToSqlite()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        QCOMPARE(tsql::toSqlite(tsql), sqlite);
    }

    // Texts that must raise DbError rather than pass through: a TOP other than (100) PERCENT, an
    // unclosed quote, and exec argument lists with an empty or bare-word argument.
    void refusesWhatItCannotAdapt_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::newRow("other top") << u"SELECT TOP 5 * FROM t"_s;
        QTest::newRow("unclosed literal") << u"SELECT * FROM t WHERE b = 'abc"_s;
        QTest::newRow("empty last argument") << u"exec xp_sort_nn 5,7,"_s;
        QTest::newRow("empty middle argument") << u"exec xp_sort_nn 5,,1"_s;
        QTest::newRow("bare word argument") << u"exec xp_sort_nn 5,abc"_s;
    }
    void refusesWhatItCannotAdapt()
    {
        QFETCH(QString, tsql);
        // exec texts go to parseExec and others to toSqlite, so each row is checked by the routine
        // that would handle it; the void casts give both branches one type.
        QVERIFY_THROWS_EXCEPTION(DbError, tsql::isExec(tsql) ? (void)tsql::parseExec(tsql)
                                                             : (void)tsql::toSqlite(tsql));
    }

    // Expected parses: the name without a dbo. prefix, integers as qint64, exponent forms as
    // double, hex as qint64, doubled quotes collapsed, NULL as a null QVariant, and no arguments
    // as an empty list.
    void parsesExecCalls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("two integers") << u"exec add_Заявка_Поз 15,2041"_s << u"add_Заявка_Поз"_s
                                      << QVariantList{qint64(15), qint64(2041)};
        QTest::newRow("trailing blank, no args")
            << u"exec prov_add_Период_ТипОсн"_s << u"prov_add_Период_ТипОсн"_s << QVariantList{};
        QTest::newRow("schema and text") << u"EXEC dbo.p 'O''Brien', -3, NULL"_s << u"p"_s
                                         << QVariantList{u"O'Brien"_s, qint64(-3), QVariant()};
        QTest::newRow("space after name")
            << u"exec add_ЗаписиИРК_изСпец 7"_s << u"add_ЗаписиИРК_изСпец"_s << QVariantList{qint64(7)};
        // Worked values: 2.5E3 gives 2500.0, -1.5e-3 gives -0.0015, -0x1f gives -31.
        QTest::newRow("exponents and hexadecimals")
            << u"exec p 1e5, 2.5E3, -1.5e-3, 0x10, -0x1f"_s << u"p"_s
            << QVariantList{100000.0, 2500.0, -0.0015, qint64(16), qint64(-31)};
        // These are exactly the qint64 limits and must still be accepted.
        QTest::newRow("64-bit extremes")
            << u"exec p 9223372036854775807, -9223372036854775808"_s << u"p"_s
            << QVariantList{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    }
    void parsesExecCalls()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QVariantList, arguments);
        const auto call = tsql::parseExec(text);
        QVERIFY(call.has_value());
        QCOMPARE(call->name, name);
        QCOMPARE(call->arguments, arguments);
    }

    // Each text lies just past a range: 2^63, -2^63-1, 2^64 in hex, 0x with no digits, and 1e999
    // beyond a double. The message quotes the token exactly as written.
    void refusesExecNumbersThatDoNotFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString message = u"Число %1 в вызове процедуры не помещается в 64-разрядное значение"_s;
        QTest::newRow("above 64 bits")
            << u"exec p 9223372036854775808"_s << message.arg(u"9223372036854775808"_s);
        QTest::newRow("below 64 bits")
            << u"exec p 1, -9223372036854775809"_s << message.arg(u"-9223372036854775809"_s);
        QTest::newRow("hexadecimal above 64 bits")
            << u"exec p 0x10000000000000000"_s << message.arg(u"0x10000000000000000"_s);
        QTest::newRow("hexadecimal without digits") << u"exec p 0x"_s << message.arg(u"0x"_s);
        QTest::newRow("exponent beyond a double") << u"exec p 1e999"_s << message.arg(u"1e999"_s);
    }
    void refusesExecNumbersThatDoNotFit()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // QFAIL is reached only if parseExec returns. A DbError with any other text fails the
        // QCOMPARE instead.
        try {
            tsql::parseExec(text);
            QFAIL("accepted");
        } catch (const DbError& error) {
            QCOMPARE(error.text(), message);
        }
    }

    // Both builders take one site. The user-check string adds driver options and the workstation
    // id; the main one holds only driver, trusted connection, database and server.
    void buildsOdbcConnectionStrings()
    {
        // Read against the expected strings: the driver goes to DRIVER, srv-db to SERVER, Deficit
        // to DATABASE, and the last value to WSID.
        const ServerSite site{u"ODBC Driver 17 for SQL Server"_s, u"srv-db"_s, u"Deficit"_s, u"WS-ИРК"_s};
        const OdbcSettings check = odbc::userCheckConnection(site);
        QCOMPARE(check.connectionString,
                 u"DRIVER={ODBC Driver 17 for SQL Server};Trusted_Connection=Yes;DATABASE=Deficit;"
                 u"SERVER=srv-db;UseProcForPrepare=1;AutoTranslate=Yes;WSID=WS-ИРК;Encrypt=No;"_s);
        // The packet size travels as a separate connect option, not inside the connection string.
        QCOMPARE(check.connectOptions, u"SQL_ATTR_PACKET_SIZE=4096"_s);
        const OdbcSettings main = odbc::mainConnection(site);
        QCOMPARE(main.connectionString, u"DRIVER={ODBC Driver 17 for SQL "
                                        u"Server};Trusted_Connection=Yes;DATABASE=Deficit;SERVER=srv-db"_s);
        QVERIFY(main.connectOptions.isEmpty());
        // Nothing that would send an account or let the driver ask for one.
        for (const QString& s : {check.connectionString, main.connectionString}) {
            QVERIFY(!s.contains(u"UID"_s, Qt::CaseInsensitive));
            QVERIFY(!s.contains(u"PWD"_s, Qt::CaseInsensitive));
        }
        // quoteValue wraps the value in braces and doubles each closing brace, so a ; inside
        // cannot end the value: a;b} becomes {a;b}}}.
        QCOMPARE(odbc::quoteValue(u"a;b}"_s), u"{a;b}}}"_s);
    }

    void cutsColumnNamesAtNul()
    {
        // Everything from the first NUL on is cut. A name without a NUL comes back unchanged.
        QCOMPARE(Connection::cleanColumnName(u"Цех_Изг"_s + QChar(0) + u"\x01garbage"_s), u"Цех_Изг"_s);
        QCOMPARE(Connection::cleanColumnName(u"ID"_s), u"ID"_s);
    }

    // The log keeps each text as the caller wrote it, dbo. prefix and double blank included,
    // although the statement that ran was adapted. Kinds for d and f come from _column_kinds.
    void logsTextsAsComposedAndTypesValues()
    {
        auto c = open();
        c->exec(u"INSERT INTO dbo.t (a, b) VALUES (1, 'x')"_s);
        const QueryResult r = c->query(u"SELECT a, b, '2024-03-05' AS d, 1 AS f FROM  dbo.t"_s);
        QCOMPARE(c->statementLog(), (QStringList{u"INSERT INTO dbo.t (a, b) VALUES (1, 'x')"_s,
                                                 u"SELECT a, b, '2024-03-05' AS d, 1 AS f FROM  dbo.t"_s}));
        QCOMPARE(r.columns, (QStringList{u"a"_s, u"b"_s, u"d"_s, u"f"_s}));
        QCOMPARE(r.kinds, (QList<FieldKind>{FieldKind::Integer, FieldKind::Text, FieldKind::Date,
                                            FieldKind::Boolean}));
        // The text '2024-03-05' becomes a QDate and 1 becomes true only because d and f are
        // declared as date and boolean.
        QCOMPARE(r.rows.first(), (QVariantList{qint64(1), u"x"_s, QDate(2024, 3, 5), true}));
    }

    // The trigger's RAISE message reaches DbError::text() unchanged, and statement() carries the
    // failing text. A query on a missing table also throws after adaptation.
    void throwsTheServersText()
    {
        auto c = open();
        c->exec(u"CREATE TRIGGER no_b BEFORE INSERT ON t WHEN NEW.b = 'bad' "
                u"BEGIN SELECT RAISE(ABORT, 'Значение недопустимо'); END"_s);
        try {
            c->exec(u"INSERT INTO t (a, b) VALUES (1, 'bad')"_s);
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), u"Значение недопустимо"_s);
            QCOMPARE(e.statement(), u"INSERT INTO t (a, b) VALUES (1, 'bad')"_s);
        }
        QVERIFY_THROWS_EXCEPTION(DbError, c->query(u"select * FROM  dbo.nowhere"_s));
    }

    // Each exec text runs the named procedure inside a savepoint. "put 4" keeps its row. "put
    // 5,'refuse'" inserts and then throws, and its savepoint undoes that insert.
    void runsExecTextsAsEmbeddedProceduresInSavepoints()
    {
        auto c = open();
        c->exec(u"exec put 4,'ok'"_s);
        QCOMPARE(countRows(*c), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, c->exec(u"exec put 5,'refuse'"_s));
        QCOMPARE(countRows(*c), 1); // the refused call's own insert is undone
        QVERIFY_THROWS_EXCEPTION(DbError, c->exec(u"exec nosuch 1"_s));
        const QueryResult names = c->query(u"exec list"_s);
        QCOMPARE(names.columns, QStringList{u"Нач_компл"_s});
        QCOMPARE(names.rows.size(), 2);
        // The same rows through a plain query object, as a dataset reads them.
        QSqlQuery q = c->openQuery(u"exec list"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), u"Иванов И.И."_s);
    }

    // Named arguments are matched to the parameters() order whatever order they are given in, and
    // the log records a composed exec of @name=value pairs. Leaving out @b or adding an unknown @c
    // throws.
    void callsProceduresByParameterName()
    {
        auto c = open();
        const ProcedureResult r = c->callProcedure(u"dbo.put"_s, {{u"@b"_s, u"y"_s}, {u"@a"_s, 7}});
        QCOMPARE(r.returnValue, 70);
        QCOMPARE(c->statementLog().last(), u"exec dbo.put @a=7, @b=y"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, c->callProcedure(u"dbo.put"_s, {{u"@a"_s, 7}}));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c->callProcedure(u"dbo.put"_s, {{u"@a"_s, 7}, {u"@b"_s, 1}, {u"@c"_s, 1}}));
    }

    // A throw inside inTransaction rolls back the whole block, including the put that had
    // succeeded in its own savepoint, and rethrows. Afterwards no transaction is open and a later
    // block commits normally.
    void rollsBackATransactionAsAWhole()
    {
        auto c = open();
        QVERIFY_THROWS_EXCEPTION(DbError, inTransaction(*c, [&] {
                                     c->exec(u"exec put 1,'ok'"_s);
                                     c->exec(u"exec put 2,'refuse'"_s);
                                 }));
        QCOMPARE(countRows(*c), 0);
        QVERIFY(!c->inTransaction());
        inTransaction(*c, [&] { c->exec(u"exec put 1,'ok'"_s); });
        QCOMPARE(countRows(*c), 1);
    }

    void writingTransactionsBeginAsWriters()
    {
        // A transaction begun as a reader takes the write lock only at its first write, and fails at
        // once there when another copy wrote meanwhile; begun as a writer it holds the lock from the
        // start, having waited for it.
        auto c = open();
        auto peer = impatientPeer();
        // The peer is refused right after BEGIN, before any write by c.
        c->beginTransaction();
        QVERIFY(!canWrite(*peer));
        c->rollback();
        QVERIFY(canWrite(*peer));

        // Starts true so the assertion below fails if the hook never ran.
        bool peerCouldWrite = true;
        // Samples the lock inside the procedure call, at the moment put is about to write.
        m_procedures->during = [&] { peerCouldWrite = canWrite(*peer); };
        c->exec(u"exec put 1,'ok'"_s);
        QVERIFY(!peerCouldWrite); // a procedure outside a transaction, too
        QVERIFY(canWrite(*peer)); // and its transaction is over
        // Only the explicit begin and rollback and the exec text are logged. The transaction held
        // around the lone procedure call does not appear, though the peer was locked out during
        // it.
        QCOMPARE(c->statementLog(),
                 (QStringList{u"BEGIN TRANSACTION"_s, u"ROLLBACK"_s, u"exec put 1,'ok'"_s}));
    }

    // A deferred foreign key lets the bad insert pass and fail only at COMMIT. The connection must
    // then leave no transaction behind, so a later begin works.
    void failedCommitLeavesNoTransactionOpen()
    {
        auto c = open();
        c->exec(u"CREATE TABLE parent (id INTEGER PRIMARY KEY)"_s);
        c->exec(
            u"CREATE TABLE child (parent INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)"_s);
        c->clearStatementLog();
        c->beginTransaction();
        c->exec(u"INSERT INTO child VALUES (7)"_s); // checked only at COMMIT
        try {
            c->commit();
            QFAIL("committed");
        } catch (const DbError& error) {
            QCOMPARE(error.text(), u"FOREIGN KEY constraint failed"_s);
            QCOMPARE(error.statement(), u"COMMIT"_s);
        }
        // After the failed COMMIT the connection issues a ROLLBACK of its own, which the log shows
        // right after COMMIT.
        QVERIFY(!c->inTransaction());
        QCOMPARE(c->query(u"SELECT count(*) FROM child"_s).rows.first().first(), QVariant(qint64(0)));
        inTransaction(*c, [&] { c->exec(u"INSERT INTO t (a, b) VALUES (1, 'after')"_s); });
        // A fresh peer sees the row, so the second transaction was committed to the file and is
        // not only visible to c.
        QCOMPARE(countRows(*impatientPeer()), 1);
        QCOMPARE(c->statementLog(),
                 (QStringList{u"BEGIN TRANSACTION"_s, u"INSERT INTO child VALUES (7)"_s, u"COMMIT"_s,
                              u"ROLLBACK"_s, u"SELECT count(*) FROM child"_s, u"BEGIN TRANSACTION"_s,
                              u"INSERT INTO t (a, b) VALUES (1, 'after')"_s, u"COMMIT"_s}));
    }

    void failedRollbackDoesNotHideTheFirstError()
    {
        // A statement that ended the transaction itself (a site procedure's own ROLLBACK), then a
        // statement that fails: the rollback that follows fails too, and must not replace the error.
        auto c = open();
        try {
            inTransaction(*c, [&] {
                // This ends the transaction inTransaction began, so inTransaction's own rollback
                // after the failing INSERT fails too. The caught error must still be the INSERT's.
                c->exec(u"ROLLBACK"_s);
                c->exec(u"INSERT INTO nowhere VALUES (1)"_s);
            });
            QFAIL("no error");
        } catch (const DbError& error) {
            QCOMPARE(error.text(), u"no such table: nowhere"_s);
            QCOMPARE(error.statement(), u"INSERT INTO nowhere VALUES (1)"_s);
        }
        QVERIFY(!c->inTransaction());
    }

    // For the SQL Server backend the statement is wrapped with SET NOCOUNT ON and followed by
    // SELECT @@ROWCOUNT, so the count comes back as a result row. For the embedded backend it is
    // left as composed.
    void composesCountedStatements_data()
    {
        QTest::addColumn<Connection::Backend>("backend");
        QTest::addColumn<QString>("statement");
        QTest::newRow("server_selects_its_own_count")
            << Connection::Backend::SqlServer
            << u"SET NOCOUNT ON; UPDATE [Заявки_ИРК_специф] SET [КолЗаказ]=? WHERE [ID]=? AND [КолЗаказ]=?; "
               u"SELECT @@ROWCOUNT"_s;
        QTest::newRow("embedded_as_composed")
            << Connection::Backend::Embedded
            << u"UPDATE [Заявки_ИРК_специф] SET [КолЗаказ]=? WHERE [ID]=? AND [КолЗаказ]=?"_s;
    }
    void composesCountedStatements()
    {
        QFETCH(Connection::Backend, backend);
        QFETCH(QString, statement);
        QCOMPARE(Connection::countedStatement(
                     backend, u"UPDATE [Заявки_ИРК_специф] SET [КолЗаказ]=? WHERE [ID]=? AND [КолЗаказ]=?"_s),
                 statement);
    }

    // Rows changed through the INSTEAD OF trigger on view v are counted. id 2 exists, giving 1; id
    // 9 does not, giving 0; a>0 matches both rows of t, giving 2.
    void countsRowsWrittenThroughInsteadOfTriggers()
    {
        auto c = open();
        c->exec(u"INSERT INTO t (a, b) VALUES (1, 'x'), (2, 'y')"_s);
        c->exec(u"CREATE VIEW v AS SELECT * FROM t"_s);
        c->exec(
            u"CREATE TRIGGER v_update INSTEAD OF UPDATE ON v BEGIN UPDATE t SET b = NEW.b WHERE id = OLD.id; END"_s);
        c->clearStatementLog();
        QCOMPARE(c->execCounted(u"UPDATE [v] SET [b]=? WHERE [id]=?"_s, {u"z"_s, 2}), 1);
        QCOMPARE(c->execCounted(u"UPDATE [v] SET [b]=? WHERE [id]=?"_s, {u"z"_s, 9}), 0);
        QCOMPARE(c->execCounted(u"DELETE FROM [t] WHERE [a]>?"_s, {0}), 2);
        // Each statement is logged once with its placeholders, not its bound values.
        QCOMPARE(c->statementLog(),
                 (QStringList{u"UPDATE [v] SET [b]=? WHERE [id]=?"_s, u"UPDATE [v] SET [b]=? WHERE [id]=?"_s,
                              u"DELETE FROM [t] WHERE [a]>?"_s}));
    }

    // A QDate and a bool bound to ? read back as QDate and true, because d and f are declared in
    // _column_kinds. RETURNING gives the new key 1.
    void bindsValuesForSqlite()
    {
        auto c = open();
        c->exec(u"CREATE TABLE d (id INTEGER PRIMARY KEY, d TEXT, f INTEGER)"_s);
        const QueryResult key = c->execBound(u"INSERT INTO [d] ([d], [f]) VALUES (?, ?) RETURNING [id]"_s,
                                             {QDate(2025, 1, 31), true});
        QCOMPARE(key.rows.first().first().toLongLong(), 1);
        const QueryResult r = c->query(u"SELECT d, f FROM d"_s);
        QCOMPARE(r.rows.first(), (QVariantList{QDate(2025, 1, 31), true}));
    }

    // Every name is bracketed. SQL Server gets NOCOUNT and the identity cast to bigint; the
    // embedded backend gets RETURNING with the key. No columns yields DEFAULT VALUES.
    void composesInsertStatements_data()
    {
        QTest::addColumn<Connection::Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("statement");
        const QStringList columns = {u"Цех_Изг"_s, u"Предприятие"_s};
        QTest::newRow("server_selects_scope_identity")
            << Connection::Backend::SqlServer << u"Таблица_Изг"_s << u"Код_Цеха_Изг"_s << columns
            << u"SET NOCOUNT ON; INSERT INTO [Таблица_Изг] ([Цех_Изг], [Предприятие]) VALUES (?, ?); "
               u"SELECT CAST(SCOPE_IDENTITY() AS bigint)"_s;
        QTest::newRow("server_defaults")
            << Connection::Backend::SqlServer << u"Период_ТипОсн"_s << u"ID"_s << QStringList{}
            << u"SET NOCOUNT ON; INSERT INTO [Период_ТипОсн] DEFAULT VALUES; SELECT CAST(SCOPE_IDENTITY() AS bigint)"_s;
        QTest::newRow("embedded_returns_key")
            << Connection::Backend::Embedded << u"Таблица_Изг"_s << u"Код_Цеха_Изг"_s << columns
            << u"INSERT INTO [Таблица_Изг] ([Цех_Изг], [Предприятие]) VALUES (?, ?) RETURNING [Код_Цеха_Изг]"_s;
        QTest::newRow("embedded_defaults")
            << Connection::Backend::Embedded << u"Период_ТипОсн"_s << u"ID"_s << QStringList{}
            << u"INSERT INTO [Период_ТипОсн] DEFAULT VALUES RETURNING [ID]"_s;
        // A ] inside a name is doubled: a]b becomes [a]]b] and k] becomes [k]]].
        QTest::newRow("closing_brackets_doubled")
            << Connection::Backend::Embedded << u"a]b"_s << u"k]"_s << QStringList{u"c]"_s}
            << u"INSERT INTO [a]]b] ([c]]]) VALUES (?) RETURNING [k]]]"_s;
    }
    void composesInsertStatements()
    {
        QFETCH(Connection::Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, columns);
        QFETCH(QString, statement);
        QCOMPARE(Connection::insertStatement(backend, table, key, columns), statement);
    }

    // insertRow returns the new key. The first row gets 1; a row with no columns gets 2 and nulls
    // in a and b. An unknown table throws.
    void insertsRowsAndReturnsTheirKeys()
    {
        auto c = open();
        QCOMPARE(c->insertRow(u"t"_s, u"id"_s, {u"a"_s, u"b"_s}, {5, u"x"_s}), QVariant(qint64(1)));
        QCOMPARE(c->insertRow(u"t"_s, u"id"_s, {}, {}), QVariant(qint64(2)));
        QCOMPARE(c->statementLog(), (QStringList{u"INSERT INTO [t] ([a], [b]) VALUES (?, ?) RETURNING [id]"_s,
                                                 u"INSERT INTO [t] DEFAULT VALUES RETURNING [id]"_s}));
        const QueryResult rows = c->query(u"SELECT id, a, b FROM t ORDER BY id"_s);
        QCOMPARE(rows.rows,
                 (QList<QVariantList>{{qint64(1), qint64(5), u"x"_s}, {qint64(2), QVariant(), QVariant()}}));
        QVERIFY_THROWS_EXCEPTION(DbError, c->insertRow(u"nowhere"_s, u"id"_s, {u"a"_s}, {1}));
    }
};

QTEST_GUILESS_MAIN(tst_connection)
#include "tst_connection.moc"
