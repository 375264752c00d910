#include "db/connection.h"
#include "db/dberror.h"
#include "db/odbcconnection.h"
#include "db/tsqladapter.h"

#include <QSqlField>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A procedure set that records its calls and can be told to write a row and then refuse.
class FakeProcedures : public EmbeddedProcedures
{
public:
    bool has(const QString& name) const override { return name == u"put" || name == u"list"; }
    QStringList parameters(const QString& name) const override
    {
        return name == u"put" ? QStringList{QStringLiteral("@a"), QStringLiteral("@b")} : QStringList{};
    }
    ProcedureResult call(QSqlDatabase& db, const QString& name, const QVariantList& args) override
    {
        calls.append(name + u':' + QString::number(args.size()));
        ProcedureResult result;
        if (name == u"list") {
            result.columns = {QStringLiteral("Нач_компл")};
            result.rows = {{QStringLiteral("Иванов И.И.")}, {QStringLiteral("Петров П.П.")}};
            return result;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO t (a, b) VALUES (?, ?)"));
        q.addBindValue(args.value(0));
        q.addBindValue(args.value(1));
        q.exec();
        if (args.value(1).toString() == u"refuse")
            throw DbError(QStringLiteral("refused by the procedure"));
        result.returnValue = args.value(0).toInt() * 10;
        return result;
    }
    QStringList calls;
};

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<FakeProcedures> m_procedures;
    std::unique_ptr<Connection> open()
    {
        m_procedures = std::make_shared<FakeProcedures>();
        static int n = 0;
        auto c =
            Connection::openEmbedded(m_dir.filePath(QStringLiteral("t%1.sqlite").arg(++n)), m_procedures);
        c->exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, b TEXT)"));
        c->exec(QStringLiteral("CREATE TABLE _column_kinds (name TEXT PRIMARY KEY, kind TEXT)"));
        c->exec(QStringLiteral("INSERT INTO _column_kinds VALUES ('d', 'date'), ('f', 'boolean')"));
        c->reloadColumnKinds();
        c->clearStatementLog();
        return c;
    }
    int countRows(Connection& c)
    {
        return c.query(QStringLiteral("SELECT COUNT(*) FROM t")).rows.first().first().toInt();
    }

private Q_SLOTS:
    void adaptsTsqlToSqlite_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("schema prefix and two blanks")
            << QStringLiteral("select * FROM  dbo.View_Заявки WHERE (Код_Цеха =12) ORDER BY Год DESC")
            << QStringLiteral("select * FROM  View_Заявки WHERE (Код_Цеха =12) ORDER BY Год DESC");
        QTest::newRow("schema on table.star and columns")
            << QStringLiteral(
                   "SELECT dbo.Пользователи_Деф.*, dbo.Таблица_Цеха.Цех FROM  dbo.Пользователи_Деф")
            << QStringLiteral("SELECT Пользователи_Деф.*, Таблица_Цеха.Цех FROM  Пользователи_Деф");
        QTest::newRow("top 100 percent")
            << QStringLiteral("SELECT DISTINCT TOP (100) PERCENT Причина\r\nFROM  dbo.Заявки_ИРК")
            << QStringLiteral("SELECT DISTINCT Причина\r\nFROM  Заявки_ИРК");
        QTest::newRow("number glued to keyword")
            << QStringLiteral("WHERE Код_Оснастки = 12ORDER BY Приоритетное desc, ДСЕ")
            << QStringLiteral("WHERE Код_Оснастки = 12 ORDER BY Приоритетное desc, ДСЕ");
        QTest::newRow("literals untouched")
            << QStringLiteral("SELECT 'dbo.x TOP (100) PERCENT 12ORDER' FROM [dbo]")
            << QStringLiteral("SELECT 'dbo.x TOP (100) PERCENT 12ORDER' FROM [dbo]");
        QTest::newRow("bracketed name with blank")
            << QStringLiteral("UPDATE [View_Заявки_сп] SET [Номер запроса]=? WHERE [ID]=?")
            << QStringLiteral("UPDATE [View_Заявки_сп] SET [Номер запроса]=? WHERE [ID]=?");
    }
    void adaptsTsqlToSqlite()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        QCOMPARE(tsql::toSqlite(tsql), sqlite);
    }

    void refusesWhatItCannotAdapt_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::newRow("other top") << QStringLiteral("SELECT TOP 5 * FROM t");
        QTest::newRow("unclosed literal") << QStringLiteral("SELECT * FROM t WHERE b = 'abc");
        QTest::newRow("empty last argument") << QStringLiteral("exec xp_sort_nn 5,7,");
        QTest::newRow("empty middle argument") << QStringLiteral("exec xp_sort_nn 5,,1");
        QTest::newRow("bare word argument") << QStringLiteral("exec xp_sort_nn 5,abc");
    }
    void refusesWhatItCannotAdapt()
    {
        QFETCH(QString, tsql);
        QVERIFY_THROWS_EXCEPTION(DbError, tsql::isExec(tsql) ? (void)tsql::parseExec(tsql)
                                                             : (void)tsql::toSqlite(tsql));
    }

    void parsesExecCalls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("two integers")
            << QStringLiteral("exec add_Заявка_Поз 15,2041") << QStringLiteral("add_Заявка_Поз")
            << QVariantList{qint64(15), qint64(2041)};
        QTest::newRow("trailing blank, no args")
            << QStringLiteral("exec prov_add_Период_ТипОсн") << QStringLiteral("prov_add_Период_ТипОсн")
            << QVariantList{};
        QTest::newRow("schema and text")
            << QStringLiteral("EXEC dbo.p 'O''Brien', -3, NULL") << QStringLiteral("p")
            << QVariantList{QStringLiteral("O'Brien"), qint64(-3), QVariant()};
        QTest::newRow("space after name")
            << QStringLiteral("exec add_ЗаписиИРК_изСпец 7") << QStringLiteral("add_ЗаписиИРК_изСпец")
            << QVariantList{qint64(7)};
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

    void buildsOdbcConnectionStrings()
    {
        const ServerSite site{QStringLiteral("ODBC Driver 17 for SQL Server"), QStringLiteral("srv-db"),
                              QStringLiteral("Deficit"), QStringLiteral("WS-ИРК")};
        const OdbcSettings check = odbc::userCheckConnection(site);
        QCOMPARE(
            check.connectionString,
            QStringLiteral("DRIVER={ODBC Driver 17 for SQL Server};Trusted_Connection=Yes;DATABASE=Deficit;"
                           "SERVER=srv-db;UseProcForPrepare=1;AutoTranslate=Yes;WSID=WS-ИРК;Encrypt=No;"));
        QCOMPARE(check.connectOptions, QStringLiteral("SQL_ATTR_PACKET_SIZE=4096"));
        const OdbcSettings main = odbc::mainConnection(site);
        QCOMPARE(main.connectionString,
                 QStringLiteral("DRIVER={ODBC Driver 17 for SQL "
                                "Server};Trusted_Connection=Yes;DATABASE=Deficit;SERVER=srv-db"));
        QVERIFY(main.connectOptions.isEmpty());
        // Nothing that would send an account or let the driver ask for one.
        for (const QString& s : {check.connectionString, main.connectionString}) {
            QVERIFY(!s.contains(QLatin1String("UID"), Qt::CaseInsensitive));
            QVERIFY(!s.contains(QLatin1String("PWD"), Qt::CaseInsensitive));
        }
        QCOMPARE(odbc::quoteValue(QStringLiteral("a;b}")), QStringLiteral("{a;b}}}"));
    }

    void cutsColumnNamesAtNul()
    {
        QCOMPARE(
            Connection::cleanColumnName(QStringLiteral("Цех_Изг") + QChar(0) + QStringLiteral("\x01garbage")),
            QStringLiteral("Цех_Изг"));
        QCOMPARE(Connection::cleanColumnName(QStringLiteral("ID")), QStringLiteral("ID"));
    }

    void logsTextsAsComposedAndTypesValues()
    {
        auto c = open();
        c->exec(QStringLiteral("INSERT INTO dbo.t (a, b) VALUES (1, 'x')"));
        const QueryResult r = c->query(QStringLiteral("SELECT a, b, '2024-03-05' AS d, 1 AS f FROM  dbo.t"));
        QCOMPARE(c->statementLog(),
                 (QStringList{QStringLiteral("INSERT INTO dbo.t (a, b) VALUES (1, 'x')"),
                              QStringLiteral("SELECT a, b, '2024-03-05' AS d, 1 AS f FROM  dbo.t")}));
        QCOMPARE(r.columns, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"),
                                         QStringLiteral("f")}));
        QCOMPARE(r.kinds, (QList<FieldKind>{FieldKind::Integer, FieldKind::Text, FieldKind::Date,
                                            FieldKind::Boolean}));
        QCOMPARE(r.rows.first(), (QVariantList{qint64(1), QStringLiteral("x"), QDate(2024, 3, 5), true}));
    }

    void throwsTheServersText()
    {
        auto c = open();
        c->exec(QStringLiteral("CREATE TRIGGER no_b BEFORE INSERT ON t WHEN NEW.b = 'bad' "
                               "BEGIN SELECT RAISE(ABORT, 'Значение недопустимо'); END"));
        try {
            c->exec(QStringLiteral("INSERT INTO t (a, b) VALUES (1, 'bad')"));
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.text(), QStringLiteral("Значение недопустимо"));
            QCOMPARE(e.statement(), QStringLiteral("INSERT INTO t (a, b) VALUES (1, 'bad')"));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, c->query(QStringLiteral("select * FROM  dbo.nowhere")));
    }

    void runsExecTextsAsEmbeddedProceduresInSavepoints()
    {
        auto c = open();
        c->exec(QStringLiteral("exec put 4,'ok'"));
        QCOMPARE(countRows(*c), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, c->exec(QStringLiteral("exec put 5,'refuse'")));
        QCOMPARE(countRows(*c), 1); // the refused call's own insert is undone
        QVERIFY_THROWS_EXCEPTION(DbError, c->exec(QStringLiteral("exec nosuch 1")));
        const QueryResult names = c->query(QStringLiteral("exec list"));
        QCOMPARE(names.columns, QStringList{QStringLiteral("Нач_компл")});
        QCOMPARE(names.rows.size(), 2);
        // The same rows through a plain query object, as a dataset reads them.
        QSqlQuery q = c->openQuery(QStringLiteral("exec list"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Иванов И.И."));
    }

    void callsProceduresByParameterName()
    {
        auto c = open();
        const ProcedureResult r =
            c->callProcedure(QStringLiteral("dbo.put"),
                             {{QStringLiteral("@b"), QStringLiteral("y")}, {QStringLiteral("@a"), 7}});
        QCOMPARE(r.returnValue, 70);
        QCOMPARE(c->statementLog().last(), QStringLiteral("exec dbo.put @a=7, @b=y"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c->callProcedure(QStringLiteral("dbo.put"), {{QStringLiteral("@a"), 7}}));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c->callProcedure(QStringLiteral("dbo.put"), {{QStringLiteral("@a"), 7},
                                                                              {QStringLiteral("@b"), 1},
                                                                              {QStringLiteral("@c"), 1}}));
    }

    void rollsBackATransactionAsAWhole()
    {
        auto c = open();
        QVERIFY_THROWS_EXCEPTION(DbError, inTransaction(*c, [&] {
                                     c->exec(QStringLiteral("exec put 1,'ok'"));
                                     c->exec(QStringLiteral("exec put 2,'refuse'"));
                                 }));
        QCOMPARE(countRows(*c), 0);
        QVERIFY(!c->inTransaction());
        inTransaction(*c, [&] { c->exec(QStringLiteral("exec put 1,'ok'")); });
        QCOMPARE(countRows(*c), 1);
    }

    void bindsValuesForSqlite()
    {
        auto c = open();
        c->exec(QStringLiteral("CREATE TABLE d (id INTEGER PRIMARY KEY, d TEXT, f INTEGER)"));
        const QueryResult key =
            c->execBound(QStringLiteral("INSERT INTO [d] ([d], [f]) VALUES (?, ?) RETURNING [id]"),
                         {QDate(2025, 1, 31), true});
        QCOMPARE(key.rows.first().first().toLongLong(), 1);
        const QueryResult r = c->query(QStringLiteral("SELECT d, f FROM d"));
        QCOMPARE(r.rows.first(), (QVariantList{QDate(2025, 1, 31), true}));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
