#include "common/testdatabase.h"
#include "db/dberror.h"
#include "embedded/embeddeddatabase.h"
#include "embedded/sqlrun.h"

#include <QTemporaryDir>
#include <QTest>

// The schema as a whole, the script runner, opening a database file, and what the demo plant holds.
using namespace Qt::StringLiterals;

class tst_Schema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyColumnHasOneDeclaredKind()
    {
        TestDatabase db;
        // pragma_table_info covers views too, computed columns included.
        QCOMPARE(db.rows(QStringLiteral("SELECT DISTINCT m.name || '.' || c.name FROM sqlite_master m, "
                                        "pragma_table_info(m.name) c WHERE m.type IN ('table', 'view') "
                                        "AND c.name NOT IN (SELECT name FROM _column_kinds)")),
                 QStringList{});
        QCOMPARE(db.rows(QStringLiteral(
                     "SELECT name FROM _column_kinds WHERE name NOT IN (SELECT c.name FROM "
                     "sqlite_master m, pragma_table_info(m.name) c WHERE m.type IN ('table', 'view'))")),
                 QStringList{});
        // The connection has read them: a computed column of a view comes back with its kind.
        const QueryResult result = db.connection().query(
            QStringLiteral("select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"));
        QCOMPARE(result.kinds[result.columns.indexOf(QStringLiteral("no_del"))], FieldKind::Boolean);
        QCOMPARE(result.kinds[result.columns.indexOf(QStringLiteral("Create_Data"))], FieldKind::DateTime);
    }

    void scriptIsSplitIntoStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << QStringLiteral("CREATE TABLE a (x);\nINSERT INTO a VALUES (1);")
                               << QStringList{QStringLiteral("CREATE TABLE a (x)"),
                                              QStringLiteral("INSERT INTO a VALUES (1)")};
        QTest::newRow("semicolons in quotes and brackets")
            << QStringLiteral("INSERT INTO a VALUES ('x;y', \"b;c\", [d;e]);SELECT ';'")
            << QStringList{QStringLiteral("INSERT INTO a VALUES ('x;y', \"b;c\", [d;e])"),
                           QStringLiteral("SELECT ';'")};
        QTest::newRow("doubled quote")
            << QStringLiteral("SELECT 'it''s; fine'; SELECT 2")
            << QStringList{QStringLiteral("SELECT 'it''s; fine'"), QStringLiteral("SELECT 2")};
        QTest::newRow("comments") << QStringLiteral("-- a; comment\nSELECT 1; /* another; */ SELECT 2;")
                                  << QStringList{QStringLiteral("SELECT 1"), QStringLiteral("SELECT 2")};
        QTest::newRow("trigger body")
            << QStringLiteral("CREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; "
                              "DELETE FROM c; END; SELECT 1")
            << QStringList{QStringLiteral("CREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM "
                                          "b; DELETE FROM c; END"),
                           QStringLiteral("SELECT 1")};
    }

    void scriptIsSplitIntoStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(embedded::sql::splitScript(script), statements);
    }

    void newFileGetsDemoDataOnlyOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deficit.sqlite"));
        {
            auto connection = embedded::openOrCreate(path, QStringLiteral("chief"));
            connection->exec(QStringLiteral("delete from dbo.Заявки_ИРК where КодЗаявки=2"));
            QVERIFY(connection->statementLog().size() == 1); // building the file logs nothing
        }
        auto reopened = embedded::openOrCreate(path, QStringLiteral("chief"));
        QCOMPARE(
            reopened
                ->query(QStringLiteral("select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"))
                .rows.size(),
            59);
    }

    void schemaOnAFileThatHasOneIsRefused()
    {
        TestDatabase db;
        QVERIFY_THROWS_EXCEPTION(DbError, embedded::createSchema(db.connection()));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM _column_kinds")).toInt() > 0, true);
    }

    void demoPlantHasEveryRoleAndCase()
    {
        TestDatabase db(TestDatabase::Content::Demo, QStringLiteral("chief"));
        QCOMPARE(
            db.rows(QStringLiteral("SELECT login, ifnull(Код_Цеха, '-'), Призн_ИРК, Призн_ОПП, Призн_Адм "
                                   "FROM Пользователи_Деф ORDER BY Код")),
            (QStringList{u"chief|1|0|0|1"_s, u"irk12|1|1|0|0"_s, u"irk14|2|1|0|0"_s, u"opp|-|0|1|0"_s,
                         u"irk_opp|2|1|1|0"_s, u"master21|3|0|0|0"_s, u"nocex|-|1|0|0"_s,
                         u"o'connor|1|0|0|0"_s}));

        // Shortage rows for every colour and filter of the list.
        const auto shortage = [&](const char* condition) {
            return db
                .value(QStringLiteral("SELECT count(*) FROM View_Дефицит WHERE ") +
                       QString::fromUtf8(condition))
                .toInt();
        };
        QVERIFY(shortage("Расч_Ост < Допустимый_Остаток AND Плюс_Остаток_Заказано > Расч_Ост "
                         "AND Плюс_Остаток_Заказано > 0") > 0);
        QVERIFY(shortage("Расч_Ост < Допустимый_Остаток AND NOT (Плюс_Остаток_Заказано > Расч_Ост "
                         "AND Плюс_Остаток_Заказано > 0)") > 0);
        QVERIFY(shortage("Расч_Ост < 0") > 0);
        QVERIFY(shortage("Списано_за_Период IS NULL") > 0);
        QVERIFY(shortage("Заказано > 0") > 0);
        QVERIFY(shortage("Допустимый_Остаток IS NULL") > 0);
        QVERIFY(shortage("Изготовитель IS NULL") > 0);

        // Requests in every state, a no_del one among them.
        QCOMPARE(
            db.rows(QStringLiteral("SELECT DISTINCT Статус || '/' || no_del FROM View_Заявки ORDER BY 1")),
            (QStringList{u"Не утверждена/0"_s, u"Получена частично/1"_s, u"Получена/1"_s, u"Утверждена/0"_s,
                         u"Утверждена/1"_s}));
        QVERIFY(db.value(QStringLiteral(
                             "SELECT count(*) FROM View_Заявки WHERE ЗаявкаУтвЦехом = 0 AND КодЗаявки IN "
                             "(SELECT КодЗаявки FROM Заявки_ИРК_специф)"))
                    .toInt() > 0);

        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM Период_ТипОсн WHERE Код_Типа = ?"),
                          {embedded::demo::typeWithoutPeriod})
                     .toInt(),
                 0);
        QVERIFY(db.value(QStringLiteral("SELECT Цех_Изг FROM Таблица_Изг WHERE Код_Цеха_Изг = ?"),
                         {embedded::demo::unnamedManufacturer})
                    .isNull());
    }

    void demoPlantIsTheSameEveryTime()
    {
        const QString content = QStringLiteral(
            "SELECT group_concat(Код_Оснастки || ':' || Расч_Ост || ':' || Заказано, ',') FROM View_Дефицит");
        TestDatabase first(TestDatabase::Content::Demo);
        TestDatabase second(TestDatabase::Content::Demo);
        QCOMPARE(first.value(content), second.value(content));
    }

    void largePlantTakesTheGivenSize()
    {
        TestDatabase db;
        embedded::fillLarge(db.connection(), 3000, 500, QStringLiteral("chief"));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM View_Дефицит")).toInt(), 3000);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM View_Заявки")).toInt(), 500);
    }
};

QTEST_APPLESS_MAIN(tst_Schema)
#include "tst_schema.moc"
