/*
 * Tests what happens when two users on one embedded database file each change the same row they
 * both read. Each case opens that row in two Datasets, one on the test database's own connection
 * and one on a second connection to the same file. It posts the other user's change first and then
 * the own change. source() chooses the row to test: either a line read through View_Заявки_сп and
 * keyed by ID, or the request header in Заявки_ИРК keyed by КодЗаявки. init builds a fresh
 * database for every test, and cleanup closes the second connection before the database it shares.
 */
#include "common/testdatabase.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "embedded/embeddeddatabase.h"
#include "smallplant_fixture.h"

#include <QTest>

// Two users on one embedded database file, each with a connection of their own, writing back rows
// they both read: a line of request 1 through View_Заявки_сп (its INSTEAD OF trigger stores it) and
// the request's header straight in Заявки_ИРК.
using namespace Qt::StringLiterals;

namespace {

// The full text that a refused post or delete must carry; the tests compare it whole, so a change
// to the wording breaks them.
const QString refusal = u"Запись изменена или удалена другим пользователем после того, как была прочитана. "
                        u"Обновите данные и повторите."_s;

// One case's target: the select the Dataset opens, the table and key column that posts write to,
// and a query that reads back the columns the test checks through m_db->rows.
struct Source
{
    QString select;
    QString table;
    QString key;
    QString stored; // the columns the test looks at, as stored
};

// Any name other than "lines" gives the header source.
Source source(const QString& name)
{
    if (name == u"lines")
        return {
            // The view's lines of request 1, ordered by position; the key is ID, so locate(key, 1)
            // finds the line with ID 1 rather than the first row.
            u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =1) ORDER BY Ном_пп"_s, u"View_Заявки_сп"_s,
            u"ID"_s,
            u"SELECT КолЗаказ, [Номер запроса], Цена, [Дата запроса] FROM Заявки_ИРК_специф WHERE ID = 1"_s};
    // The header is keyed by КодЗаявки, so locate(key, 1) finds request 1 itself.
    return {u"select * FROM  dbo.Заявки_ИРК WHERE (КодЗаявки =1)"_s, u"Заявки_ИРК"_s, u"КодЗаявки"_s,
            u"SELECT НомерЗаявки, Причина, ПримечаниеИРК FROM Заявки_ИРК WHERE КодЗаявки = 1"_s};
}

// Sets the fields in the map's key order; QVariantMap keeps its keys sorted.
void setValues(Dataset& ds, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.setValue(it.key(), it.value());
}

} // namespace

class tst_twousers : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_other;

    // Row 1 of the source (line ID 1, request 1), read by the user of `connection`.
    void openRow(Dataset& ds, Connection& connection, const Source& from)
    {
        // Connection, command text and update table must all be set before open(); QVERIFY records
        // a failure when no row has key 1.
        ds.setConnection(&connection);
        ds.setCommandText(from.select);
        ds.setUpdateTable(from.table, from.key);
        ds.open();
        QVERIFY(ds.locate(from.key, 1));
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        addSmallPlant(*m_db);
        m_db->exec(u"UPDATE Заявки_ИРК_специф SET Цена = 12.3, [Дата запроса] = '2024-02-05' WHERE ID = 1"_s);
        // The second user's connection, opened on the same file path as m_db.
        m_other = Connection::openEmbedded(m_db->path(), embedded::procedures(u"other"_s));
    }
    void cleanup()
    {
        // The second connection goes first, while the database file it uses still exists.
        m_other.reset();
        m_db.reset();
    }

    // A post is refused when its changed columns overlap the other user's change. For example, in
    // "line, same column" the other user saves 5 and then the own 7 is refused, so 5 stays stored.
    void changesOfBothUsersToOneRow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QVariantMap>("other"); // saved first
        QTest::addColumn<QVariantMap>("own");   // saved second
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("stored");

        QTest::newRow("line, same column")
            << u"lines"_s << QVariantMap{{u"КолЗаказ"_s, 5}} << QVariantMap{{u"КолЗаказ"_s, 7}} << true
            << QStringList{u"5|NULL|12.3|2024-02-05"_s};
        QTest::newRow("line, same column read as null")
            << u"lines"_s << QVariantMap{{u"Номер запроса"_s, u"З-1"_s}}
            << QVariantMap{{u"Номер запроса"_s, u"З-2"_s}} << true << QStringList{u"9|З-1|12.3|2024-02-05"_s};
        // A single shared column (Цена) refuses the whole post, so КолЗаказ keeps the 9 it was
        // read with.
        QTest::newRow("line, one column in common") << u"lines"_s << QVariantMap{{u"Цена"_s, 20.0}}
                                                    << QVariantMap{{u"КолЗаказ"_s, 7}, {u"Цена"_s, 30.0}}
                                                    << true << QStringList{u"9|NULL|20|2024-02-05"_s};
        // There is no overlap with the other user's Цена, so both changes land: 7, З-2 and 20.
        QTest::newRow("line, different columns, one read as null")
            << u"lines"_s << QVariantMap{{u"Цена"_s, 20.0}}
            << QVariantMap{{u"КолЗаказ"_s, 7}, {u"Номер запроса"_s, u"З-2"_s}} << false
            << QStringList{u"7|З-2|20|2024-02-05"_s};
        // A number and a date are found by the values read: bound as read, they compare exactly.
        QTest::newRow("line, different columns, number and date")
            << u"lines"_s << QVariantMap{{u"КолЗаказ"_s, 5}}
            << QVariantMap{{u"Цена"_s, 15.5}, {u"Дата запроса"_s, u"01.03.2024"_s}} << false
            << QStringList{u"5|NULL|15.5|2024-03-01"_s};
        QTest::newRow("header, same column")
            << u"header"_s << QVariantMap{{u"Причина"_s, u"Износ"_s}}
            << QVariantMap{{u"Причина"_s, u"Брак"_s}} << true << QStringList{u"7|Износ|NULL"_s};
        QTest::newRow("header, different columns")
            << u"header"_s << QVariantMap{{u"Причина"_s, u"Износ"_s}}
            << QVariantMap{{u"ПримечаниеИРК"_s, u"Срочно"_s}} << false << QStringList{u"7|Износ|Срочно"_s};
    }

    void changesOfBothUsersToOneRow()
    {
        QFETCH(QString, from);
        QFETCH(QVariantMap, other);
        QFETCH(QVariantMap, own);
        QFETCH(bool, refused);
        QFETCH(QStringList, stored);
        const Source rows = source(from);
        Dataset mine;
        Dataset theirs;
        openRow(mine, m_db->connection(), rows);
        openRow(theirs, *m_other, rows);

        // The other user saves first, so the own Dataset still holds the values it read before
        // that save.
        setValues(theirs, other);
        theirs.post();
        setValues(mine, own);
        try {
            mine.post();
            QVERIFY2(!refused, "saved over the other user's change");
            QCOMPARE(mine.state(), Dataset::State::Browse);
        } catch (const DbError& error) {
            QVERIFY2(refused, qPrintable(error.text()));
            QCOMPARE(error.text(), refusal);
            QCOMPARE(mine.state(), Dataset::State::Edit);
            // After a refusal the own typed values stay in the Dataset, still in Edit, so they can
            // be posted again.
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                QCOMPARE(mine.value(it.key()), it.value());
        }
        // In both branches, the stored row must show exactly the expected values.
        QCOMPARE(m_db->rows(rows.stored), stored);
    }

    void lineDeletedByTheOtherIsNeitherSavedNorDeletedAgain()
    {
        const Source lines = source(u"lines"_s);
        Dataset mine;
        Dataset theirs;
        openRow(mine, m_db->connection(), lines);
        openRow(theirs, *m_other, lines);
        theirs.deleteRecord();
        // Empties the statement log of mine's connection before mine's checked post and delete.
        m_db->connection().clearStatementLog();

        mine.setValue(u"КолЗаказ"_s, 7);
        try {
            mine.post();
            QFAIL("a deleted line was reported saved");
        } catch (const DbError& error) {
            QCOMPARE(error.text(), refusal);
            // The update matches the key and the changed column's value as read, so a row that is
            // gone matches nothing and the post is refused.
            QCOMPARE(error.statement(),
                     u"UPDATE [View_Заявки_сп] SET [КолЗаказ]=? WHERE [ID]=? AND [КолЗаказ]=?"_s);
        }
        QCOMPARE(mine.state(), Dataset::State::Edit);
        // The typed 7 comes back as a qint64.
        QCOMPARE(mine.value(u"КолЗаказ"_s), QVariant(qint64(7)));

        try {
            mine.deleteRecord();
            QFAIL("a deleted line was reported deleted");
        } catch (const DbError& error) {
            QCOMPARE(error.text(), refusal);
            // The delete matches on the key alone.
            QCOMPARE(error.statement(), u"DELETE FROM [View_Заявки_сп] WHERE [ID]=?"_s);
        }
        QCOMPARE(mine.recordCount(), 2);
        QCOMPARE(m_db->rows(u"SELECT ID FROM Заявки_ИРК_специф WHERE КодЗаявки = 1"_s), QStringList{u"2"_s});
    }
};

QTEST_GUILESS_MAIN(tst_twousers)
#include "tst_twousers.moc"
