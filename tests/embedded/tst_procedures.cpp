/*
 * Exercises the embedded stored procedures through the Connection calls the program uses: exec
 * with command texts, query for the one that returns rows, and callProcedure with named parameters
 * for dbo.add_Заявку. init builds a fresh TestDatabase with the small-plant fixture before every
 * test, so the starting counts of 4 requests and 5 request lines hold in each. Results are read
 * back with plain SELECTs, and rows come from TestDatabase::rows as "a|b|c" strings.
 */
#include "common/testdatabase.h"
#include "db/dberror.h"
#include "smallplant_fixture.h"

#include <QDate>
#include <QTest>

// The embedded stored procedures: their effects and their refusals, called the way the program calls
// them (command texts and the one parameterised call).
using namespace Qt::StringLiterals;

class tst_procedures : public QObject
{
    Q_OBJECT
private:
    // Replaced in init, so no test sees another's changes.
    std::unique_ptr<TestDatabase> m_db;

    Connection& connection() { return m_db->connection(); }
    int count(const QString& sql) { return m_db->value(sql).toInt(); }
    // One request's lines as "ID|number", in number order, for checking renumbering.
    QStringList lines(qint64 request)
    {
        return m_db->rows(u"SELECT ID, Ном_пп FROM Заявки_ИРК_специф WHERE КодЗаявки = ? ORDER BY Ном_пп"_s,
                          {request});
    }
    // Gives the procedure's return value, the new request's code; an unknown workshop gives 0.
    int addRequest(const QVariant& workshop, const QVariant& manufacturer)
    {
        return connection()
            .callProcedure(u"dbo.add_Заявку"_s,
                           {{u"@Код_Цеха"_s, workshop}, {u"@КодИзготовителя"_s, manufacturer}})
            .returnValue;
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        addSmallPlant(*m_db);
    }

    void newRequestTakesTheNextNumberOfItsWorkshopAndYear()
    {
        // The fixture holds requests 1 to 4, so a new code is above 4.
        const int code = addRequest(1, 2);
        QVERIFY(code > 4);
        const QStringList row = m_db->rows(
            u"SELECT Код_Цеха, КодИзготовителя, Год, НомерЗаявки, ДатаЗаявки, ЗаявкаУтвЦехом, Create_user "
            "FROM Заявки_ИРК WHERE КодЗаявки = ?"_s,
            {code});
        // Workshop 1 has number 7 this year (and 15 last year, and 9 in workshop 2): the next is 8. The
        // creator is the connection's login.
        QCOMPARE(row, QStringList{u"1|2|%1|8|%2|0|admin"_s.arg(QDate::currentDate().year())
                                      .arg(QDate::currentDate().toString(Qt::ISODate))});
        // Create_Data is read as text in "yyyy-MM-dd HH:mm:ss" form; it only has to lie within an
        // hour of now, so a slow run does not fail.
        const QDateTime created = QDateTime::fromString(
            m_db->value(u"SELECT Create_Data FROM Заявки_ИРК WHERE КодЗаявки = ?"_s, {code}).toString(),
            u"yyyy-MM-dd HH:mm:ss"_s);
        QVERIFY(created.isValid());
        QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 3600);
    }

    void newRequestWithoutManufacturerAndFirstOfItsYear()
    {
        // Manufacturer 0 is stored as NULL, and workshop 2's last number this year is 9, so the
        // new request gets 10.
        const int code = addRequest(2, 0);
        QCOMPARE(
            m_db->rows(u"SELECT КодИзготовителя, НомерЗаявки FROM Заявки_ИРК WHERE КодЗаявки = ?"_s, {code}),
            QStringList{u"NULL|10"_s});
        QCOMPARE(m_db->rows(u"SELECT Цех, Статус, no_del FROM View_Заявки WHERE КодЗаявки = ?"_s, {code}),
                 QStringList{u"14|Не утверждена|0"_s});
    }

    void unknownWorkshopCreatesNothingAndReturnsZero()
    {
        // Workshop 99 does not exist, so 0 is returned and the request count stays at the
        // fixture's 4.
        QCOMPARE(addRequest(99, 1), 0);
        QCOMPARE(count(u"SELECT count(*) FROM Заявки_ИРК"_s), 4);
    }

    void unknownManufacturerIsRefused()
    {
        // An unknown manufacturer throws instead of returning 0, and nothing is inserted.
        QVERIFY_THROWS_EXCEPTION(DbError, addRequest(1, 42));
        QCOMPARE(count(u"SELECT count(*) FROM Заявки_ИРК"_s), 4);
    }

    void newLineOrdersTheShortage()
    {
        // Item 1: allowed 20, calculated 3: 17 pieces at 100; its priority part 2 of product 1.
        connection().exec(u"exec add_Заявка_Поз 1,1"_s);
        // Item 2 is not short (calculated 4, allowed 2): one piece, no price.
        connection().exec(u"exec add_Заявка_Поз 1,2"_s);
        QCOMPARE(
            m_db->rows(u"SELECT Ном_пп, Код_Оснастки, КолЗаказ, Цена, ОриентСтоим, КодДСЕ, Код_Изд, Зак_ИРК "
                       "FROM Заявки_ИРК_специф WHERE КодЗаявки = 1 AND ID > 5 ORDER BY ID"_s),
            (QStringList{u"3|1|17|100|1700|2|1|0"_s, u"4|2|1|NULL|NULL|NULL|NULL|0"_s}));
    }

    void newLineIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown request") << u"exec add_Заявка_Поз 77,1"_s << u"не найдена"_s;
        QTest::newRow("unknown item") << u"exec add_Заявка_Поз 1,77"_s << u"не найдена"_s;
        QTest::newRow("approved request") << u"exec add_Заявка_Поз 3,1"_s << u"утверждена"_s;
        // A text argument that is not a number is refused, with the text quoted in the message.
        QTest::newRow("text that is no number") << u"exec add_Заявка_Поз 'x',1"_s << u"'x'"_s;
        QTest::newRow("missing argument") << u"exec add_Заявка_Поз 1"_s << u"@Код_Оснастки"_s;
        QTest::newRow("extra argument") << u"exec add_Заявка_Поз 1,1,1"_s << u"too many"_s;
        // 1e300 cannot fit a 64-bit integer; the message names the parameter it was meant for.
        QTest::newRow("number beyond 64 bits") << u"exec add_Заявка_Поз 1e300,1"_s << u"@КодЗаявки"_s;
    }

    void newLineIsRefused()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        try {
            connection().exec(statement);
            QFAIL("accepted");
        } catch (const DbError& error) {
            QVERIFY2(error.text().contains(message), qPrintable(error.text()));
            // The error carries the statement text that failed.
            QCOMPARE(error.statement(), statement);
        }
        // No refused call may leave a line behind: still the fixture's 5.
        QCOMPARE(count(u"SELECT count(*) FROM Заявки_ИРК_специф"_s), 5);
    }

    void quotedNumberIsTakenAsNumber()
    {
        // Quoted digits are taken as numbers, so request 1 gains a third line.
        connection().exec(u"exec add_Заявка_Поз '1','3'"_s);
        QCOMPARE(count(u"SELECT count(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = 1"_s), 3);
    }

    void exponentAndHexadecimalArgumentsAreNumbers()
    {
        // 1e0 is 1 and 0x3 is 3, so request 1 gets a line for item 3 after its lines for items 1
        // and 3.
        connection().exec(u"exec add_Заявка_Поз 1e0,0x3"_s);
        QCOMPARE(m_db->rows(u"SELECT Код_Оснастки FROM Заявки_ИРК_специф WHERE КодЗаявки = 1 ORDER BY ID"_s),
                 (QStringList{u"1"_s, u"3"_s, u"3"_s}));
    }

    void orderingMarksOnlyTheRequestsLinesAndCountsInShortage()
    {
        // All lines as ID:flag pairs in one string.
        const QString ordered = u"SELECT group_concat(ID || ':' || Зак_ИРК) FROM Заявки_ИРК_специф"_s;
        connection().exec(u"exec add_ЗаписиИРК_изСпец 1"_s);
        QCOMPARE(m_db->value(ordered).toString(), u"1:1,2:1,3:1,4:1,5:1"_s);
        QCOMPARE(m_db->value(u"SELECT Заказано FROM View_Дефицит WHERE Код_Оснастки = 1"_s).toDouble(), 15.0);
        QCOMPARE(m_db->value(u"SELECT no_del FROM View_Заявки WHERE КодЗаявки = 1"_s).toInt(), 1);

        connection().exec(u"exec del_ЗаписиИРК_изСпец 2"_s);
        QCOMPARE(m_db->value(ordered).toString(), u"1:1,2:1,3:0,4:0,5:1"_s);
        QCOMPARE(m_db->value(u"SELECT no_del FROM View_Заявки WHERE КодЗаявки = 2"_s).toInt(), 0);
    }

    void orderingAnUnknownRequestChangesNothing()
    {
        // Request 0 does not exist: both calls succeed, and the flags stay at the fixture's 3
        // ordered lines.
        connection().exec(u"exec add_ЗаписиИРК_изСпец 0"_s);
        connection().exec(u"exec del_ЗаписиИРК_изСпец 0"_s);
        QCOMPARE(count(u"SELECT sum(Зак_ИРК) FROM Заявки_ИРК_специф"_s), 3);
    }

    void signatureNamesOfARoleAndWorkshop()
    {
        // The rows include a duplicate name, a row with no workshop, one for workshop 2 and one
        // for role 4, so that both filtering and de-duplication are exercised.
        m_db->exec(u"INSERT INTO Подписи_Заявки (Роль, Код_Цеха, ФИО) VALUES "
                   "(3, 1, 'Сидоров И.И.'), (3, 1, 'Андреев П.П.'), (3, 2, 'Чужой Ц.Ц.'), "
                   "(3, NULL, 'Общий О.О.'), (4, 1, 'Технолог Т.Т.'), (3, 1, 'Андреев П.П.')"_s);
        const QueryResult result = connection().query(u"exec source_podp_za 3,1"_s);
        QCOMPARE(result.columns, QStringList{u"Нач_ТБ"_s});
        QCOMPARE(result.kinds, QList<FieldKind>{FieldKind::Text});
        QStringList names;
        for (const QVariantList& row : result.rows)
            names.append(row[0].toString());
        // Role 3 and workshop 1 give three sorted names without the duplicate; the row with no
        // workshop is included, while workshop 2 and role 4 are left out.
        QCOMPARE(names, (QStringList{u"Андреев П.П."_s, u"Общий О.О."_s, u"Сидоров И.И."_s}));
        // The single column is named after the role: 3 gives Нач_ТБ and 7 gives Нач_ОПП, while
        // role 8 is refused.
        QCOMPARE(connection().query(u"exec source_podp_za 7,1"_s).columns, QStringList{u"Нач_ОПП"_s});
        QVERIFY_THROWS_EXCEPTION(DbError, connection().query(u"exec source_podp_za 8,1"_s));
    }

    void movingALineRenumbersTheRequest_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<int>>("order");
        // Lines 1, 2 and two more (6, 7) numbered 1..4 in the request.
        QTest::newRow("last to first") << 7 << 1 << QList<int>{7, 1, 2, 6};
        QTest::newRow("first to third") << 1 << 3 << QList<int>{2, 6, 1, 7};
        QTest::newRow("beyond the end") << 2 << 99 << QList<int>{1, 6, 7, 2};
        QTest::newRow("zero") << 6 << 0 << QList<int>{6, 1, 2, 7};
        QTest::newRow("same place") << 2 << 2 << QList<int>{1, 2, 6, 7};
    }

    void movingALineRenumbersTheRequest()
    {
        QFETCH(int, line);
        QFETCH(int, number);
        QFETCH(QList<int>, order);
        m_db->exec(u"INSERT INTO Заявки_ИРК_специф (ID, КодЗаявки, Код_Оснастки, Ном_пп) VALUES "
                   "(6, 1, 2, 5), (7, 1, 4, 9)"_s);
        // The line editor stores the typed number first, then sends the call.
        m_db->insert(u"UPDATE Заявки_ИРК_специф SET Ном_пп = ? WHERE ID = ?"_s, {number, line});
        connection().exec(u"exec xp_sort_nn 1,%1,%2"_s.arg(line).arg(number));
        QStringList expected;
        for (int i = 0; i < order.size(); ++i)
            expected.append(u"%1|%2"_s.arg(order[i]).arg(i + 1));
        // Each expected entry is "ID|position", with positions counted from 1 in the order given
        // by the data row.
        QCOMPARE(lines(1), expected);
        // Request 2's lines keep their numbers.
        QCOMPARE(lines(2), (QStringList{u"3|1"_s, u"4|2"_s}));
    }

    void movingALineOfAnotherRequestIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, connection().exec(u"exec xp_sort_nn 1,3,1"_s));
        QVERIFY_THROWS_EXCEPTION(DbError, connection().exec(u"exec xp_sort_nn 1,1,"_s));
        QCOMPARE(lines(2), (QStringList{u"3|1"_s, u"4|2"_s}));
    }

    void missingPeriodsAreAddedOnce()
    {
        // Type 3 is added with no period row. The first call fills rows for types 2 and 3 with 12
        // months, and the second must add no duplicate.
        m_db->exec(u"INSERT INTO Таблица_Типы_Оснастки (Код_Типа, Тип_Оснастки) VALUES (3, 'Метчик')"_s);
        connection().exec(u"exec prov_add_Период_ТипОсн"_s);
        connection().exec(u"exec prov_add_Период_ТипОсн"_s);
        QCOMPARE(m_db->rows(u"SELECT Код_Типа, КолМесяцев FROM Период_ТипОсн ORDER BY Код_Типа"_s),
                 (QStringList{u"1|6"_s, u"2|12"_s, u"3|12"_s}));
    }

    void procedureParametersAreDeclared()
    {
        // Parameters come back in declaration order, and a procedure without any gives an empty
        // list; an unknown name throws.
        QCOMPARE(connection().procedureParameters(u"dbo.add_Заявку"_s),
                 (QStringList{u"@Код_Цеха"_s, u"@КодИзготовителя"_s}));
        QCOMPARE(connection().procedureParameters(u"prov_add_Период_ТипОсн"_s), QStringList{});
        QVERIFY_THROWS_EXCEPTION(DbError, connection().procedureParameters(u"no_such_procedure"_s));
    }
};

QTEST_APPLESS_MAIN(tst_procedures)
#include "tst_procedures.moc"
