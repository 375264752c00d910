/*
 * Tests the views of the embedded database on the small plant. It checks the computed columns of
 * View_Дефицит, View_Заявки, View_Заявки_сп and View_ДСЕ_Изд. It checks that writes through
 * View_Заявки_сп land in Заявки_ИРК_специф, and it checks the refusals that triggers and
 * constraints raise. init gives every test a fresh TestDatabase, so one test's edits are never
 * seen by another. Rows are compared as text, with fields joined by '|' and null shown as NULL.
 */
#include "common/testdatabase.h"
#include "db/dberror.h"
#include "smallplant_fixture.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

// The computations and the write paths of the embedded database's views, on the small plant.
class tst_views : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;

    // Reads one column of a line from the table itself rather than the view. The column name is
    // placed inside brackets so names with blanks work. Gives an empty string when no line has
    // this id.
    QString lineValue(qint64 id, const QString& column)
    {
        return m_db->rows(u"SELECT [%1] FROM Заявки_ИРК_специф WHERE ID = ?"_s.arg(column), {id}).value(0);
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        addSmallPlant(*m_db);
    }

    // Fields follow the select's column order. For item 1, 7 written off over 6 months gives 1.17
    // a month. Its Расч_Ост of 3 is the stock of 10 minus 7, and the stock plus ordered is 10 + 6
    // = 16. For item 3, 6 over 12 months gives 0.5, 1 − 6 gives −5, and 1 + 0 gives 1.
    void shortageComputesEachColumnPerItem()
    {
        const QStringList rows = m_db->rows(
            u"SELECT Код_Оснастки, Тип_Оснастки, Цех, Период, Списано_за_Период, Среднемес_Расход, "
            "Факт_Остаток, "
            "Расч_Ост, Допустимый_Остаток, Заказано, Плюс_Остаток_Заказано, Код_Цеха_Изг, Изготовитель "
            "FROM View_Дефицит ORDER BY Код_Оснастки"_s);
        const QStringList expected = {
            // within six months: 4 + 3; ordered: the one ordered line not received
            u"1|Сверло|12|6|7|1.17|10|3|20|6|16|2|Цех 40"_s,
            // the only write-off lies exactly at the start of the window: no movement
            u"2|Сверло|12|6|NULL|0|4|4|2|0|4|NULL|NULL"_s,
            // no period row: twelve months; the future write-off does not count; same-date records:
            // the later one names the manufacturer
            u"3|Фреза|12|12|6|0.5|1|-5|5|0|1|3|Цех 52"_s,
            // a write-off today counts; a received line is no longer ordered
            u"4|Сверло|14|6|2|0.33|0|-2|NULL|0|0|NULL|NULL"_s,
        };
        QCOMPARE(rows, expected);
    }

    // Shop 2 has exactly one shortage row. The test checks that Расч_Ост is declared a Number and
    // arrives as a double, that the period arrives as an integer, and that a null allowed stock
    // stays null instead of becoming zero.
    void shortageDeliversDeclaredKinds()
    {
        const QueryResult result =
            m_db->connection().query(u"select * from View_Дефицит where (Код_Цеха =2)"_s);
        QCOMPARE(result.rows.size(), 1);
        const auto value = [&](const char* column) {
            return result.rows[0][result.columns.indexOf(QString::fromUtf8(column))];
        };
        QCOMPARE(result.kinds[result.columns.indexOf(u"Расч_Ост"_s)], FieldKind::Number);
        QCOMPARE(value("Расч_Ост").typeId(), QMetaType::Double);
        QCOMPARE(value("Период").typeId(), QMetaType::LongLong);
        QVERIFY(value("Допустимый_Остаток").isNull());
        QCOMPARE(value("Тип_Оснастки").toString(), u"Сверло"_s);
    }

    void requestListComputesStatusAndNoDel()
    {
        // Request years are relative to the current year, so the expected years are computed when
        // the test runs.
        const int year = QDate::currentDate().year();
        const QStringList rows =
            m_db->rows(u"SELECT КодЗаявки, Цех, Год, НомерЗаявки, Цех_Изг, ЗаявкаУтвЦехом, "
                       "Статус, no_del, Цех_компл, Цех_клад "
                       "FROM View_Заявки ORDER BY КодЗаявки"_s);
        // Requests 2 and 4 have no_del 1; the other two have 0. Request 4's shop has no complex or
        // storeroom names, so those come out NULL.
        const QStringList expected = {
            u"1|12|%1|7|ИЦ|0|Не утверждена|0|Комплекс 1|Кладовая 12"_s.arg(year),
            u"2|12|%1|15|Цех 40|1|Получена частично|1|Комплекс 1|Кладовая 12"_s.arg(year - 1),
            u"3|12|%1|3|NULL|1|Утверждена|0|Комплекс 1|Кладовая 12"_s.arg(year),
            u"4|14|%1|9|ИЦ|1|Получена|1|NULL|NULL"_s.arg(year),
        };
        QCOMPARE(rows, expected);
    }

    void lineViewComposesItsTexts()
    {
        m_db->exec(u"UPDATE Заявки_ИРК_специф SET Код_Изд = 1, КодДСЕ = 2, ID_Поставщик = 2 WHERE ID = 1"_s);
        const QStringList rows =
            m_db->rows(u"SELECT ID, Усл_Обоз, Наим_Обоз, ДСЕ, [Расх/Ост], Поставщик FROM "
                       "View_Заявки_сп WHERE КодЗаявки = 1 "
                       "ORDER BY Ном_пп"_s);
        // Расх/Ост joins monthly use and stock with a comma decimal: 1,17/10 matches item 1's
        // shortage row.
        const QStringList expected = {
            u"1|А-21|Сверло ф5 2300-0001|А-21.02.020|1,17/10|Норис"_s,
            u"2|NULL|Фреза ф12 2220-0003|NULL|0,5/1|NULL"_s,
        };
        QCOMPARE(rows, expected);
    }

    void lineViewJoinsNumberAndDate_data()
    {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << QVariant(u"З-17"_s) << QVariant(u"2024-03-05"_s) << u"З-17 от 05.03.2024"_s;
        QTest::newRow("number only") << QVariant(u"З-17"_s) << QVariant() << u"З-17"_s;
        QTest::newRow("date only") << QVariant() << QVariant(u"2024-03-05"_s) << u"от 05.03.2024"_s;
        QTest::newRow("neither") << QVariant() << QVariant() << u"NULL"_s;
    }

    void lineViewJoinsNumberAndDate()
    {
        QFETCH(QVariant, number);
        QFETCH(QVariant, date);
        QFETCH(QString, text);
        // The request columns and the invoice columns get the same values, so one expected text
        // checks both Запрос and Счет.
        m_db->insert(u"UPDATE Заявки_ИРК_специф SET [Номер запроса] = ?, [Дата запроса] = ?, "
                     "[Номер счета] = ?, [Дата счета] = ? WHERE ID = 1"_s,
                     {number, date, number, date});
        QCOMPARE(m_db->rows(u"SELECT Запрос, Счет FROM View_Заявки_сп WHERE ID = 1"_s),
                 QStringList{text + u'|' + text});
    }

    void lineEditedInTheViewIsStored()
    {
        // A date bound as QDate is stored as ISO text, and a null Зак_ИРК is stored as 0.
        // Код_Оснастки is not in the update and keeps its 3.
        m_db->connection().execBound(u"UPDATE [View_Заявки_сп] SET [КолЗаказ] = ?, [Номер запроса] = ?, "
                                     "[Дата запроса] = ?, [Зак_ИРК] = ? WHERE [ID] = ?"_s,
                                     {12, u"З-5"_s, QDate(2024, 4, 2), QVariant(), 2});
        QCOMPARE(m_db->rows(u"SELECT КолЗаказ, [Номер запроса], [Дата запроса], Зак_ИРК, Код_Оснастки "
                            "FROM Заявки_ИРК_специф WHERE ID = 2"_s),
                 QStringList{u"12|З-5|2024-04-02|0|3"_s});
    }

    // A typed short name is stored as the supplier's key, after surrounding blanks are trimmed; an
    // empty string and a null both clear the key.
    void lineSupplierIsTypedByShortName_data()
    {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("known name") << QVariant(u"Норис"_s) << u"2"_s;
        QTest::newRow("blanks around the name") << QVariant(u" МИК "_s) << u"1"_s;
        QTest::newRow("emptied") << QVariant(u""_s) << u"NULL"_s;
        QTest::newRow("null") << QVariant() << u"NULL"_s;
    }

    void lineSupplierIsTypedByShortName()
    {
        QFETCH(QVariant, typed);
        QFETCH(QString, stored);
        // The line starts with "МИК", so that every typed value is a change of the name.
        m_db->exec(u"UPDATE Заявки_ИРК_специф SET ID_Поставщик = 1 WHERE ID = 1"_s);
        m_db->connection().execBound(u"UPDATE [View_Заявки_сп] SET [Поставщик] = ? WHERE [ID] = ?"_s,
                                     {typed, 1});
        QCOMPARE(lineValue(1, u"ID_Поставщик"_s), stored);
    }

    // The unknown name raises a DbError, and nothing of the update is stored: КолЗаказ keeps 9 and
    // the supplier stays null.
    void unknownSupplierIsRefusedAndNothingChanges()
    {
        try {
            m_db->connection().execBound(u"UPDATE [View_Заявки_сп] SET [Поставщик] = ?, [КолЗаказ] = ? "
                                         "WHERE [ID] = ?"_s,
                                         {u"Рога и копыта"_s, 50, 1});
            QFAIL("the unknown supplier was accepted");
        } catch (const DbError& error) {
            QVERIFY2(error.text().contains(u"Поставщик не найден"_s), qPrintable(error.text()));
        }
        QCOMPARE(lineValue(1, u"КолЗаказ"_s), u"9"_s);
        QCOMPARE(lineValue(1, u"ID_Поставщик"_s), u"NULL"_s);
    }

    void supplierKeyIsStoredWhenTheNameStays()
    {
        // Only the key changes while the name column is left as it was; the view then shows the
        // name of supplier 2.
        m_db->connection().execBound(u"UPDATE [View_Заявки_сп] SET [ID_Поставщик] = ? WHERE [ID] = ?"_s,
                                     {2, 1});
        QCOMPARE(m_db->rows(u"SELECT Поставщик FROM View_Заявки_сп WHERE ID = 1"_s), QStringList{u"Норис"_s});
    }

    void lineDeletedInTheViewIsGone()
    {
        m_db->connection().execBound(u"DELETE FROM [View_Заявки_сп] WHERE [ID] = ?"_s, {2});
        QCOMPARE(m_db->value(u"SELECT group_concat(ID) FROM Заявки_ИРК_специф WHERE КодЗаявки = 1"_s),
                 QVariant(u"1"_s));
    }

    void partsOfAnItemWithTheirProduct()
    {
        // Part rows come with the priority part first, each joined to product 1 and item 1.
        QCOMPARE(m_db->rows(u"SELECT ID_DSE, ДСЕ, Изделие, Приоритетное, Код_Изд, Код_Оснастки "
                            "FROM View_ДСЕ_Изд ORDER BY Приоритетное DESC, ДСЕ"_s),
                 (QStringList{u"2|А-21.02.020|А-21|1|1|1"_s, u"1|А-21.01.010|А-21|0|1|1"_s}));
    }

    void deletingARequestDeletesItsLines()
    {
        // Deleting request 1 removes its lines as well; the 3 lines of the other requests remain.
        m_db->connection().exec(u"delete from dbo.Заявки_ИРК where КодЗаявки=1"_s);
        QCOMPARE(m_db->value(u"SELECT count(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = 1"_s).toInt(), 0);
        QCOMPARE(m_db->value(u"SELECT count(*) FROM Заявки_ИРК_специф"_s).toInt(), 3);
    }

    void requestWithOrderedLinesIsNotDeleted()
    {
        // Request 2 has ordered lines, so the delete throws, and the request and both its lines
        // stay.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 m_db->connection().exec(u"delete from dbo.Заявки_ИРК where КодЗаявки=2"_s));
        QCOMPARE(m_db->value(u"SELECT count(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = 2"_s).toInt(), 2);
        QCOMPARE(m_db->value(u"SELECT count(*) FROM Заявки_ИРК WHERE КодЗаявки = 2"_s).toInt(), 1);
    }

    void manufacturerInUseIsKept()
    {
        // Manufacturer 2 is in use, so its delete throws. An unused manufacturer 7 is then added
        // and deleted, which brings the count back to 3.
        QVERIFY_THROWS_EXCEPTION(DbError, m_db->connection().execBound(
                                              u"DELETE FROM [Таблица_Изг] WHERE [Код_Цеха_Изг] = ?"_s, {2}));
        m_db->exec(u"INSERT INTO Таблица_Изг (Код_Цеха_Изг, Цех_Изг) VALUES (7, 'Цех 7')"_s);
        m_db->connection().execBound(u"DELETE FROM [Таблица_Изг] WHERE [Код_Цеха_Изг] = ?"_s, {7});
        QCOMPARE(m_db->value(u"SELECT count(*) FROM Таблица_Изг"_s).toInt(), 3);
    }

    void periodMonthsOutsideOneToHundredTwentyAreRefused()
    {
        // Each of 0, −1 and 121 is refused, and the period keeps its 6 months.
        for (int months : {0, -1, 121}) {
            QVERIFY_THROWS_EXCEPTION(
                DbError, m_db->connection().execBound(u"UPDATE [Период_ТипОсн] SET [КолМесяцев] = ? WHERE "
                                                      "[Код_Типа] = 1"_s,
                                                      {months}));
        }
        QCOMPARE(m_db->value(u"SELECT КолМесяцев FROM Период_ТипОсн WHERE Код_Типа = 1"_s).toInt(), 6);
    }
};

QTEST_APPLESS_MAIN(tst_views)
#include "tst_views.moc"
