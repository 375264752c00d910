#include "common/testdatabase.h"
#include "db/dberror.h"
#include "smallplant_fixture.h"

#include <QDate>
#include <QTest>

// The embedded stored procedures: their effects and their refusals, called the way the program calls
// them (command texts and the one parameterised call).
using namespace Qt::StringLiterals;

class tst_Procedures : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

    Connection& connection() { return m_db->connection(); }
    int count(const QString& sql) { return m_db->value(sql).toInt(); }
    QStringList lines(qint64 request)
    {
        return m_db->rows(
            QStringLiteral("SELECT ID, Ном_пп FROM Заявки_ИРК_специф WHERE КодЗаявки = ? ORDER BY Ном_пп"),
            {request});
    }
    int addRequest(const QVariant& workshop, const QVariant& manufacturer)
    {
        return connection()
            .callProcedure(
                QStringLiteral("dbo.add_Заявку"),
                {{QStringLiteral("@Код_Цеха"), workshop}, {QStringLiteral("@КодИзготовителя"), manufacturer}})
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
        const int code = addRequest(1, 2);
        QVERIFY(code > 4);
        const QStringList row = m_db->rows(
            QStringLiteral(
                "SELECT Код_Цеха, КодИзготовителя, Год, НомерЗаявки, ДатаЗаявки, ЗаявкаУтвЦехом, Create_user "
                "FROM Заявки_ИРК WHERE КодЗаявки = ?"),
            {code});
        // Workshop 1 has number 7 this year (and 15 last year, and 9 in workshop 2): the next is 8. The
        // creator is the connection's login.
        QCOMPARE(row, QStringList{QStringLiteral("1|2|%1|8|%2|0|admin")
                                      .arg(QDate::currentDate().year())
                                      .arg(QDate::currentDate().toString(Qt::ISODate))});
        const QDateTime created = QDateTime::fromString(
            m_db->value(QStringLiteral("SELECT Create_Data FROM Заявки_ИРК WHERE КодЗаявки = ?"), {code})
                .toString(),
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(created.isValid());
        QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 3600);
    }

    void newRequestWithoutManufacturerAndFirstOfItsYear()
    {
        const int code = addRequest(2, 0);
        QCOMPARE(m_db->rows(QStringLiteral(
                                "SELECT КодИзготовителя, НомерЗаявки FROM Заявки_ИРК WHERE КодЗаявки = ?"),
                            {code}),
                 QStringList{QStringLiteral("NULL|10")});
        QCOMPARE(m_db->rows(QStringLiteral("SELECT Цех, Статус, no_del FROM View_Заявки WHERE КодЗаявки = ?"),
                            {code}),
                 QStringList{QStringLiteral("14|Не утверждена|0")});
    }

    void unknownWorkshopCreatesNothingAndReturnsZero()
    {
        QCOMPARE(addRequest(99, 1), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Заявки_ИРК")), 4);
    }

    void unknownManufacturerIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, addRequest(1, 42));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Заявки_ИРК")), 4);
    }

    void newLineOrdersTheShortage()
    {
        // Item 1: allowed 20, calculated 3: 17 pieces at 100; its priority part 2 of product 1.
        connection().exec(QStringLiteral("exec add_Заявка_Поз 1,1"));
        // Item 2 is not short (calculated 4, allowed 2): one piece, no price.
        connection().exec(QStringLiteral("exec add_Заявка_Поз 1,2"));
        QCOMPARE(m_db->rows(QStringLiteral(
                     "SELECT Ном_пп, Код_Оснастки, КолЗаказ, Цена, ОриентСтоим, КодДСЕ, Код_Изд, Зак_ИРК "
                     "FROM Заявки_ИРК_специф WHERE КодЗаявки = 1 AND ID > 5 ORDER BY ID")),
                 (QStringList{QStringLiteral("3|1|17|100|1700|2|1|0"),
                              QStringLiteral("4|2|1|NULL|NULL|NULL|NULL|0")}));
    }

    void newLineIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown request")
            << QStringLiteral("exec add_Заявка_Поз 77,1") << QStringLiteral("не найдена");
        QTest::newRow("unknown item")
            << QStringLiteral("exec add_Заявка_Поз 1,77") << QStringLiteral("не найдена");
        QTest::newRow("approved request")
            << QStringLiteral("exec add_Заявка_Поз 3,1") << QStringLiteral("утверждена");
        QTest::newRow("text that is no number")
            << QStringLiteral("exec add_Заявка_Поз 'x',1") << QStringLiteral("'x'");
        QTest::newRow("missing argument")
            << QStringLiteral("exec add_Заявка_Поз 1") << QStringLiteral("@Код_Оснастки");
        QTest::newRow("extra argument")
            << QStringLiteral("exec add_Заявка_Поз 1,1,1") << QStringLiteral("too many");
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
            QCOMPARE(error.statement(), statement);
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Заявки_ИРК_специф")), 5);
    }

    void quotedNumberIsTakenAsNumber()
    {
        connection().exec(QStringLiteral("exec add_Заявка_Поз '1','3'"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = 1")), 3);
    }

    void orderingMarksOnlyTheRequestsLinesAndCountsInShortage()
    {
        const QString ordered =
            QStringLiteral("SELECT group_concat(ID || ':' || Зак_ИРК) FROM Заявки_ИРК_специф");
        connection().exec(QStringLiteral("exec add_ЗаписиИРК_изСпец 1"));
        QCOMPARE(m_db->value(ordered).toString(), QStringLiteral("1:1,2:1,3:1,4:1,5:1"));
        QCOMPARE(m_db->value(QStringLiteral("SELECT Заказано FROM View_Дефицит WHERE Код_Оснастки = 1"))
                     .toDouble(),
                 15.0);
        QCOMPARE(m_db->value(QStringLiteral("SELECT no_del FROM View_Заявки WHERE КодЗаявки = 1")).toInt(),
                 1);

        connection().exec(QStringLiteral("exec del_ЗаписиИРК_изСпец 2"));
        QCOMPARE(m_db->value(ordered).toString(), QStringLiteral("1:1,2:1,3:0,4:0,5:1"));
        QCOMPARE(m_db->value(QStringLiteral("SELECT no_del FROM View_Заявки WHERE КодЗаявки = 2")).toInt(),
                 0);
    }

    void orderingAnUnknownRequestChangesNothing()
    {
        connection().exec(QStringLiteral("exec add_ЗаписиИРК_изСпец 0"));
        connection().exec(QStringLiteral("exec del_ЗаписиИРК_изСпец 0"));
        QCOMPARE(count(QStringLiteral("SELECT sum(Зак_ИРК) FROM Заявки_ИРК_специф")), 3);
    }

    void signatureNamesOfARoleAndWorkshop()
    {
        m_db->exec(
            QStringLiteral("INSERT INTO Подписи_Заявки (Роль, Код_Цеха, ФИО) VALUES "
                           "(3, 1, 'Сидоров И.И.'), (3, 1, 'Андреев П.П.'), (3, 2, 'Чужой Ц.Ц.'), "
                           "(3, NULL, 'Общий О.О.'), (4, 1, 'Технолог Т.Т.'), (3, 1, 'Андреев П.П.')"));
        const QueryResult result = connection().query(QStringLiteral("exec source_podp_za 3,1"));
        QCOMPARE(result.columns, QStringList{QStringLiteral("Нач_ТБ")});
        QCOMPARE(result.kinds, QList<FieldKind>{FieldKind::Text});
        QStringList names;
        for (const QVariantList& row : result.rows)
            names.append(row[0].toString());
        QCOMPARE(names, (QStringList{QStringLiteral("Андреев П.П."), QStringLiteral("Общий О.О."),
                                     QStringLiteral("Сидоров И.И.")}));
        QCOMPARE(connection().query(QStringLiteral("exec source_podp_za 7,1")).columns,
                 QStringList{QStringLiteral("Нач_ОПП")});
        QVERIFY_THROWS_EXCEPTION(DbError, connection().query(QStringLiteral("exec source_podp_za 8,1")));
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
        m_db->exec(
            QStringLiteral("INSERT INTO Заявки_ИРК_специф (ID, КодЗаявки, Код_Оснастки, Ном_пп) VALUES "
                           "(6, 1, 2, 5), (7, 1, 4, 9)"));
        // The line editor stores the typed number first, then sends the call.
        m_db->insert(QStringLiteral("UPDATE Заявки_ИРК_специф SET Ном_пп = ? WHERE ID = ?"), {number, line});
        connection().exec(QStringLiteral("exec xp_sort_nn 1,%1,%2").arg(line).arg(number));
        QStringList expected;
        for (int i = 0; i < order.size(); ++i)
            expected.append(QStringLiteral("%1|%2").arg(order[i]).arg(i + 1));
        QCOMPARE(lines(1), expected);
        QCOMPARE(lines(2), (QStringList{QStringLiteral("3|1"), QStringLiteral("4|2")}));
    }

    void movingALineOfAnotherRequestIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, connection().exec(QStringLiteral("exec xp_sort_nn 1,3,1")));
        QVERIFY_THROWS_EXCEPTION(DbError, connection().exec(QStringLiteral("exec xp_sort_nn 1,1,")));
        QCOMPARE(lines(2), (QStringList{QStringLiteral("3|1"), QStringLiteral("4|2")}));
    }

    void missingPeriodsAreAddedOnce()
    {
        m_db->exec(QStringLiteral(
            "INSERT INTO Таблица_Типы_Оснастки (Код_Типа, Тип_Оснастки) VALUES (3, 'Метчик')"));
        connection().exec(QStringLiteral("exec prov_add_Период_ТипОсн"));
        connection().exec(QStringLiteral("exec prov_add_Период_ТипОсн"));
        QCOMPARE(
            m_db->rows(QStringLiteral("SELECT Код_Типа, КолМесяцев FROM Период_ТипОсн ORDER BY Код_Типа")),
            (QStringList{QStringLiteral("1|6"), QStringLiteral("2|12"), QStringLiteral("3|12")}));
    }

    void procedureParametersAreDeclared()
    {
        QCOMPARE(connection().procedureParameters(QStringLiteral("dbo.add_Заявку")),
                 (QStringList{QStringLiteral("@Код_Цеха"), QStringLiteral("@КодИзготовителя")}));
        QCOMPARE(connection().procedureParameters(QStringLiteral("prov_add_Период_ТипОсн")), QStringList{});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 connection().procedureParameters(QStringLiteral("no_such_procedure")));
    }
};

QTEST_APPLESS_MAIN(tst_Procedures)
#include "tst_procedures.moc"
