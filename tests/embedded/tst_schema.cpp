/*
 * Tests, each on its own database, that every table and view column name has an entry in
 * _column_kinds and that a query reports those kinds. They also check that
 * embedded::sql::splitScript cuts a script only at top-level semicolons, and that
 * embedded::openOrCreate builds and fills a new file once, then reuses it. Further slots check
 * that createSchema refuses a database that already has a schema, and that the demo and large
 * fills give the expected, repeatable content.
 */
#include "common/testdatabase.h"
#include "db/dberror.h"
#include "embedded/embeddeddatabase.h"
#include "embedded/sqlrun.h"

#include <QTemporaryDir>
#include <QTest>

// The schema as a whole, the script runner, opening a database file, and what the demo plant holds.
using namespace Qt::StringLiterals;

class tst_schema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Columns are matched by name alone, so one _column_kinds entry covers every table or view
    // that has a column of that name.
    void everyColumnHasOneDeclaredKind()
    {
        TestDatabase db;
        // pragma_table_info covers views too, computed columns included.
        QCOMPARE(db.rows(u"SELECT DISTINCT m.name || '.' || c.name FROM sqlite_master m, "
                         "pragma_table_info(m.name) c WHERE m.type IN ('table', 'view') "
                         "AND c.name NOT IN (SELECT name FROM _column_kinds)"_s),
                 QStringList{});
        // The reverse check: any _column_kinds name that matches no column of any table or view
        // would show up here.
        QCOMPARE(db.rows(u"SELECT name FROM _column_kinds WHERE name NOT IN (SELECT c.name FROM "
                         "sqlite_master m, pragma_table_info(m.name) c WHERE m.type IN ('table', 'view'))"_s),
                 QStringList{});
        // The connection has read them: a computed column of a view comes back with its kind.
        const QueryResult result =
            db.connection().query(u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s);
        // The kinds list runs parallel to the columns list, so a column's position also indexes
        // its kind.
        QCOMPARE(result.kinds[result.columns.indexOf(u"no_del"_s)], FieldKind::Boolean);
        QCOMPARE(result.kinds[result.columns.indexOf(u"Create_Data"_s)], FieldKind::DateTime);
    }

    // The expected statements have no trailing semicolon and no surrounding whitespace; the
    // "plain" row checks this with the newline after its first semicolon. Comments are dropped
    // entirely.
    void scriptIsSplitIntoStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << u"CREATE TABLE a (x);\nINSERT INTO a VALUES (1);"_s
                               << QStringList{u"CREATE TABLE a (x)"_s, u"INSERT INTO a VALUES (1)"_s};
        QTest::newRow("semicolons in quotes and brackets")
            << u"INSERT INTO a VALUES ('x;y', \"b;c\", [d;e]);SELECT ';'"_s
            << QStringList{u"INSERT INTO a VALUES ('x;y', \"b;c\", [d;e])"_s, u"SELECT ';'"_s};
        // A doubled apostrophe does not close the string, so the semicolon after it stays inside
        // the first statement.
        QTest::newRow("doubled quote")
            << u"SELECT 'it''s; fine'; SELECT 2"_s << QStringList{u"SELECT 'it''s; fine'"_s, u"SELECT 2"_s};
        QTest::newRow("comments") << u"-- a; comment\nSELECT 1; /* another; */ SELECT 2;"_s
                                  << QStringList{u"SELECT 1"_s, u"SELECT 2"_s};
        // Semicolons between BEGIN and END stay in the trigger; the split comes only after END.
        QTest::newRow("trigger body") << u"CREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; "
                                         "DELETE FROM c; END; SELECT 1"_s
                                      << QStringList{u"CREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM "
                                                     "b; DELETE FROM c; END"_s,
                                                     u"SELECT 1"_s};
    }

    void scriptIsSplitIntoStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(embedded::sql::splitScript(script), statements);
    }

    // The inner scope destroys the first connection before the file is opened again. The reopened
    // file has 59 requests, one fewer than the 60 a fresh demo holds, so the demo data was not
    // inserted a second time.
    void newFileGetsDemoDataOnlyOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deficit.sqlite"_s);
        {
            auto connection = embedded::openOrCreate(path, u"chief"_s);
            connection->exec(u"delete from dbo.Заявки_ИРК where КодЗаявки=2"_s);
            // The log holds only the delete, so the statements that built and filled the file were
            // not recorded.
            QVERIFY(connection->statementLog().size() == 1); // building the file logs nothing
        }
        auto reopened = embedded::openOrCreate(path, u"chief"_s);
        QCOMPARE(reopened->query(u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s)
                     .rows.size(),
                 59);
    }

    void schemaOnAFileThatHasOneIsRefused()
    {
        TestDatabase db;
        // TestDatabase already holds a schema, so createSchema must throw DbError. The next line
        // checks that the refused attempt left _column_kinds filled.
        QVERIFY_THROWS_EXCEPTION(DbError, embedded::createSchema(db.connection()));
        QCOMPARE(db.value(u"SELECT count(*) FROM _column_kinds"_s).toInt() > 0, true);
    }

    // Each expected string is login|workshop code or '-'|three flags, in Код order; the apostrophe
    // in o'connor is what the statement tests double in a login.
    void demoPlantHasEveryRoleAndCase()
    {
        TestDatabase db(TestDatabase::Content::Demo, u"chief"_s);
        QCOMPARE(db.rows(u"SELECT login, ifnull(Код_Цеха, '-'), Призн_ИРК, Призн_ОПП, Призн_Адм "
                         "FROM Пользователи_Деф ORDER BY Код"_s),
                 (QStringList{u"chief|1|0|0|1"_s, u"irk12|1|1|0|0"_s, u"irk14|2|1|0|0"_s, u"opp|-|0|1|0"_s,
                              u"irk_opp|2|1|1|0"_s, u"master21|3|0|0|0"_s, u"nocex|-|1|0|0"_s,
                              u"o'connor|1|0|0|0"_s}));

        // Shortage rows for every colour and filter of the list.
        const auto shortage = [&](const char* condition) {
            // The condition text is appended as it stands; every caller here passes a fixed
            // literal.
            return db.value(u"SELECT count(*) FROM View_Дефицит WHERE "_s + QString::fromUtf8(condition))
                .toInt();
        };
        QVERIFY(shortage("Расч_Ост < Допустимый_Остаток AND Плюс_Остаток_Заказано > Расч_Ост "
                         "AND Плюс_Остаток_Заказано > 0") > 0);
        // This is the negation of the previous condition's second part under the same Расч_Ост <
        // Допустимый_Остаток, so both cases must have rows.
        QVERIFY(shortage("Расч_Ост < Допустимый_Остаток AND NOT (Плюс_Остаток_Заказано > Расч_Ост "
                         "AND Плюс_Остаток_Заказано > 0)") > 0);
        QVERIFY(shortage("Расч_Ост < 0") > 0);
        QVERIFY(shortage("Списано_за_Период IS NULL") > 0);
        QVERIFY(shortage("Заказано > 0") > 0);
        QVERIFY(shortage("Допустимый_Остаток IS NULL") > 0);
        QVERIFY(shortage("Изготовитель IS NULL") > 0);

        // Requests in every state, a no_del one among them.
        QCOMPARE(db.rows(u"SELECT DISTINCT Статус || '/' || no_del FROM View_Заявки ORDER BY 1"_s),
                 (QStringList{u"Не утверждена/0"_s, u"Получена частично/1"_s, u"Получена/1"_s,
                              u"Утверждена/0"_s, u"Утверждена/1"_s}));
        // At least one unapproved request with lines must exist; tst_statements uses the smallest
        // such code as its open request.
        QVERIFY(db.value(u"SELECT count(*) FROM View_Заявки WHERE ЗаявкаУтвЦехом = 0 AND КодЗаявки IN "
                         "(SELECT КодЗаявки FROM Заявки_ИРК_специф)"_s)
                    .toInt() > 0);

        QCOMPARE(db.value(u"SELECT count(*) FROM Период_ТипОсн WHERE Код_Типа = ?"_s,
                          {embedded::demo::typeWithoutPeriod})
                     .toInt(),
                 0);
        QVERIFY(db.value(u"SELECT Цех_Изг FROM Таблица_Изг WHERE Код_Цеха_Изг = ?"_s,
                         {embedded::demo::unnamedManufacturer})
                    .isNull());
    }

    // Two separately built demo databases must give the same concatenation of code, computed
    // remainder and ordered amount across View_Дефицит.
    void demoPlantIsTheSameEveryTime()
    {
        const QString content =
            u"SELECT group_concat(Код_Оснастки || ':' || Расч_Ост || ':' || Заказано, ',') FROM View_Дефицит"_s;
        TestDatabase first(TestDatabase::Content::Demo);
        TestDatabase second(TestDatabase::Content::Demo);
        QCOMPARE(first.value(content), second.value(content));
    }

    void largePlantTakesTheGivenSize()
    {
        TestDatabase db;
        // The two sizes come back as row counts: 3000 rows in View_Дефицит and 500 in View_Заявки.
        embedded::fillLarge(db.connection(), 3000, 500, u"chief"_s);
        QCOMPARE(db.value(u"SELECT count(*) FROM View_Дефицит"_s).toInt(), 3000);
        QCOMPARE(db.value(u"SELECT count(*) FROM View_Заявки"_s).toInt(), 500);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(tst_schema)
#include "tst_schema.moc"
