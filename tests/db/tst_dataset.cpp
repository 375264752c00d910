/*
 * Tests Dataset, a row set held in memory with a cursor, sorting, filtering, editing and view
 * signals. Rows come either from openWith or from a query on an embedded Connection, which then
 * writes edits back to an update table. init() gives each test a fresh SQLite file holding a
 * two-row table and a _column_kinds table; cleanup() closes the connection before the directory
 * goes. openSample and openVaried supply in-memory rows. comparisonSortIds sorts a copy with a
 * plain stable sort to check the dataset's own order, and sortKeys turns lists such as
 * "Имя+,Число-" into sort keys.
 */
#include "common/columntexts.h"
#include "dataset_fixture.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/dberror.h"

#include <QCollator>
#include <QDate>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using F = Dataset::Field;

// Five rows with a tie in every sortable column and a null in most.
void openSample(Dataset& ds)
{
    // Rows Ид 1 to 5. Fields in order are Ид, Имя, Число, Дата, Флаг, as the field numbers used
    // below show: field 1 is the text, 2 the number, 3 the date. Бета and бета differ only in
    // case, and Число 2.0 and Флаг true each occur twice.
    dbfixture::openSampleFields(ds, {{1, u"Бета"_s, 2.0, QDate(2024, 1, 5), true},
                                     {2, u"альфа"_s, QVariant(), QDate(2024, 1, 1), false},
                                     {3, u"Гамма"_s, 1.0, QVariant(), true},
                                     {4, u"бета"_s, 2.0, QDate(2024, 1, 3), false},
                                     {5, QVariant(), 3.0, QDate(2024, 1, 2), QVariant()}});
}

// Two hundred rows with many ties and nulls in every kind: negative numbers, -0.0 beside 0.0, moments
// before 1970, texts that differ only in case or in е/ё, digits, Latin and punctuation. The "Ид"
// column numbers the rows in loaded order.
void openVaried(Dataset& ds)
{
    // Nulls sort first, and -0.0 beside 0.0 must tie, as in comparisonSortIds where neither is
    // less than the other.
    const QVariantList integers = {QVariant(), -3, -1, 0, 2, 7};
    const QVariantList numbers = {QVariant(), -1.5, -0.0, 0.0, 2.25, 1e9, -1e9};
    const QVariantList flags = {QVariant(), true, false};
    const QVariantList texts = {QVariant(),  u"ёлка"_s,   u"Елка"_s, u"елка"_s,  u"Ель"_s,    u"abc"_s,
                                u"ABC"_s,    u"Б-12"_s,   u"б 12"_s, u"б.12"_s,  u"10"_s,     u"9"_s,
                                u"Яблоко"_s, u"яблоко"_s, u"(x)"_s,  u"Цех 1"_s, u"Цех 10"_s, u"Цех 2"_s};
    const QVariantList dates = {QVariant(), QDate(1899, 12, 31), QDate(2024, 1, 1), QDate(2024, 2, 29)};
    const QVariantList moments = {QVariant(), QDateTime(QDate(1960, 5, 1), QTime(8, 0)),
                                  QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                                  QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1))};
    // The fixed seed makes the 200 rows the same on every run, so a failing key list can be
    // reproduced.
    QRandomGenerator random(2024);
    // bounded(size) yields an index in [0, size), so every listed value, null included, can be
    // picked.
    const auto pick = [&random](const QVariantList& values) { return values[random.bounded(values.size())]; };
    QList<QVariantList> rows;
    for (int id = 1; id <= 200; ++id)
        rows.append(
            {id, pick(integers), pick(numbers), pick(flags), pick(texts), pick(dates), pick(moments)});
    // The field order fixes the indexes that comparisonSortIds reads through key.field.
    ds.openWith({{u"Ид"_s, FieldKind::Integer},
                 {u"Целое"_s, FieldKind::Integer},
                 {u"Число"_s, FieldKind::Number},
                 {u"Флаг"_s, FieldKind::Boolean},
                 {u"Текст"_s, FieldKind::Text},
                 {u"Дата"_s, FieldKind::Date},
                 {u"Момент"_s, FieldKind::DateTime}},
                rows);
}

// The order a plain stable comparison sort gives the dataset's rows under the keys: nulls first,
// texts in Russian collation ignoring case. Returns the "Ид" values joined, as columnTexts() does.
QString comparisonSortIds(const Dataset& ds, const QList<Dataset::SortKey>& keys)
{
    // Russian collation that ignores case, built apart from Dataset, so agreement between the two
    // orders means something.
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Negative, zero or positive. A null sorts before any value: a null with b set gives 0 - 1 =
    // -1, and two nulls give 0, a tie.
    const auto compareValues = [&](const QVariant& a, const QVariant& b, FieldKind kind) {
        if (a.isNull() || b.isNull())
            return int(b.isNull()) - int(a.isNull());
        switch (kind) {
        case FieldKind::Text:
            return collator.compare(a.toString(), b.toString());
        case FieldKind::Number:
            // Testing < both ways makes -0.0 and 0.0 compare equal.
            return a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
        case FieldKind::DateTime:
            return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
        case FieldKind::Date:
            return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
        // Integer and Boolean both land here; through toLongLong false is 0 and sorts before true
        // as 1.
        default:
            return a.toLongLong() < b.toLongLong() ? -1 : (b.toLongLong() < a.toLongLong() ? 1 : 0);
        }
    };
    QList<QVariantList> rows;
    for (int pos = 0; pos < ds.recordCount(); ++pos) {
        QVariantList row;
        for (int f = 0; f < ds.fieldCount(); ++f)
            row << ds.valueAt(pos, f);
        rows << row;
    }
    // Restores loaded order by Ид first, so the stable sort below breaks ties by load order
    // whatever order the dataset currently shows.
    std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[0].toInt() < b[0].toInt(); // loaded order
    });
    // Keys apply in turn and the first non-zero comparison decides, with descending reversing it.
    // Full ties return false, so stable_sort keeps them in load order.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        for (const Dataset::SortKey& key : keys) {
            const int c = compareValues(a[key.field], b[key.field], ds.field(key.field).kind);
            if (c != 0)
                return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    QStringList ids;
    for (const QVariantList& row : rows)
        ids << row[0].toString();
    return ids.join(u',');
}

// Each part ends in a sign; chopped(1) drops it to leave the field name. "-" means descending and
// any other last character ascending, so "Флаг+,Имя-" gives two keys.
QList<Dataset::SortKey> sortKeys(const Dataset& ds, const QString& keyList)
{
    QList<Dataset::SortKey> keys;
    for (const QString& part : keyList.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.chopped(1);
        keys.append({ds.requireField(name), part.endsWith(u'-') ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    return keys;
}

// QFAIL returns from run only; the failure is recorded but the calling test goes on.
void run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        QFAIL(qPrintable(q.lastError().text() + u" in "_s + sql));
}

// Returns the first row, or an empty list if the query fails or finds nothing, so a comparison
// with an expected row then fails instead of crashing.
QVariantList fetchRow(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return {};
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i)
        row << q.value(i);
    return row;
}

} // namespace

class tst_dataset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shouldNavigateWithinBounds();
    void shouldLocateByKind_data();
    void shouldLocateByKind();
    void shouldReturnToBookmarks();
    void shouldSortStably_data();
    void shouldSortStably();
    void shouldSortCyrillicAsInADictionary();
    void shouldSortAsAComparisonSortWould_data();
    void shouldSortAsAComparisonSortWould();
    void shouldKeepCursorOnItsRowThroughSortAndFilter();
    void shouldFilter_data();
    void shouldFilter();
    void shouldKeepFilterWhenNewTextDoesNotParse();
    void shouldReportFilterDroppedByReopen_data();
    void shouldReportFilterDroppedByReopen();
    void shouldEditInMemory();
    void shouldDiscardOrKeepAppendedRows();
    void shouldDeleteRows();
    void shouldRefuseChangesWhenReadOnly();
    void shouldHoldViewSignalsWhileControlsDisabled();

    void shouldLoadThroughConnection();
    void shouldStayClosedWhenQueryFails();
    void shouldWriteChangedColumnsBack();
    void shouldInsertAndTakeKeyFromDatabase();
    void shouldDeleteFromDatabase();
    void shouldKeepEditStateWhenPostIsRefused();
    void shouldWriteThroughViewWithInsteadOfTrigger();
    void shouldRefuseToWriteRowWithoutKey();

private:
    // Held by pointer so init() can make a new directory for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_connection;
    void openManufacturers(Dataset& ds, const QString& table = u"Таблица_Изг"_s);
};

// AUTOINCREMENT keys start at 1, so Цех 1 and Цех 2 get keys 1 and 2, which the write-back tests
// address.
void tst_dataset::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_connection = Connection::openEmbedded(m_dir->filePath(u"t.sqlite"_s), nullptr);
    QSqlDatabase& db = m_connection->database();
    run(db, u"CREATE TABLE Таблица_Изг (Код_Цеха_Изг INTEGER PRIMARY KEY AUTOINCREMENT, Цех_Изг TEXT, "
            u"Предприятие TEXT, Примечание TEXT, Дата TEXT)"_s);
    run(db,
        u"INSERT INTO Таблица_Изг (Цех_Изг, Предприятие) VALUES ('Цех 1', 'Завод'), ('Цех 2', 'Завод')"_s);
    run(db, u"CREATE TABLE _column_kinds (name TEXT, kind TEXT)"_s);
    // Only the key and Дата are declared. The date kind is why the text '2024-02-05' loads as a
    // QDate, and reloadColumnKinds must follow the insert.
    run(db, u"INSERT INTO _column_kinds VALUES ('Код_Цеха_Изг', 'integer'), ('Дата', 'date')"_s);
    m_connection->reloadColumnKinds();
}

void tst_dataset::cleanup()
{
    // The connection goes first so the database file is closed before its directory is removed.
    m_connection.reset();
    m_dir.reset();
}

// ORDER BY the key fixes the load order the tests count on. The log is cleared after open so write
// tests see only their own statements.
void tst_dataset::openManufacturers(Dataset& ds, const QString& table)
{
    ds.setConnection(m_connection.get());
    ds.setCommandText(u"SELECT Код_Цеха_Изг, Цех_Изг, Предприятие, Примечание, Дата FROM "_s + table +
                      u" ORDER BY Код_Цеха_Изг"_s);
    ds.setUpdateTable(table, u"Код_Цеха_Изг"_s);
    ds.open();
    m_connection->clearStatementLog();
}

void tst_dataset::shouldNavigateWithinBounds()
{
    Dataset ds;
    QSignalSpy scrolled(&ds, &Dataset::afterScroll);
    openSample(ds);
    // Counting from here: next, next, prior and last bring the count to 5. Moves that cannot go
    // further add nothing. moveBy(-10) stops at the first row and counts as one scroll, giving 6.
    QCOMPARE(scrolled.count(), 1); // opening a non-empty set
    QCOMPARE(ds.recNo(), 1);
    QVERIFY(ds.bof());

    ds.next();
    ds.next();
    QCOMPARE(ds.value(u"Ид"_s), QVariant(qint64(3)));
    ds.prior();
    QCOMPARE(ds.recNo(), 2);
    ds.last();
    QVERIFY(ds.eof());
    QCOMPARE(scrolled.count(), 5);
    ds.next(); // past the end: stays, no scroll
    ds.moveBy(1);
    QCOMPARE(ds.recNo(), 5);
    QCOMPARE(scrolled.count(), 5);
    ds.moveBy(-10);
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(scrolled.count(), 6);

    QSignalSpy closed(&ds, &Dataset::afterClose);
    ds.close();
    QCOMPARE(closed.count(), 1);
    // recNo is 1-based and 0 once closed; reading a value from a closed dataset throws.
    QCOMPARE(ds.recNo(), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.value(u"Ид"_s));
}

// locate converts the searched value to the field's kind: qint64, int and the text "4" all find Ид
// 4. A word finds nothing. Dates match as QDate or as dd.MM.yyyy text. Text matching is
// case-sensitive, so бета finds 4 and not 1, and a null finds the first null Число, Ид 2.
void tst_dataset::shouldLocateByKind_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expectedId"); // 0: not found, cursor stays on Ид 2

    QTest::newRow("integer_by_int64") << u"Ид"_s << QVariant(qint64(4)) << 4;
    QTest::newRow("integer_by_int") << u"Ид"_s << QVariant(4) << 4;
    QTest::newRow("integer_by_text") << u"Ид"_s << QVariant(u"4"_s) << 4;
    QTest::newRow("integer_by_word") << u"Ид"_s << QVariant(u"abc"_s) << 0;
    QTest::newRow("text_case_sensitive") << u"Имя"_s << QVariant(u"бета"_s) << 4;
    QTest::newRow("text_missing") << u"Имя"_s << QVariant(u"дельта"_s) << 0;
    // The int 3 matches the number 3.0 of Ид 5.
    QTest::newRow("number_by_int") << u"Число"_s << QVariant(3) << 5;
    QTest::newRow("date") << u"Дата"_s << QVariant(QDate(2024, 1, 3)) << 4;
    QTest::newRow("date_by_text") << u"Дата"_s << QVariant(u"03.01.2024"_s) << 4;
    QTest::newRow("null") << u"Число"_s << QVariant() << 2;
}

void tst_dataset::shouldLocateByKind()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, expectedId);
    Dataset ds;
    openSample(ds);
    // The cursor starts on Ид 2 so that a failed search, which leaves it there, differs from a
    // jump to the first row.
    ds.next();
    QCOMPARE(ds.locate(field, value), expectedId != 0);
    QCOMPARE(ds.value(u"Ид"_s).toInt(), expectedId != 0 ? expectedId : 2);
}

// A bookmark names a row, not a position. It survives a re-sort, fails while its row is filtered
// out, and is void after a reopen.
void tst_dataset::shouldReturnToBookmarks()
{
    Dataset ds;
    openSample(ds);
    QVERIFY(ds.locate(u"Ид"_s, 4));
    const Dataset::RowId mark = ds.bookmark();
    ds.setSort(sortKeys(ds, u"Число-"_s));
    ds.first();
    QVERIFY(ds.gotoBookmark(mark));
    QCOMPARE(ds.value(u"Ид"_s).toInt(), 4);

    ds.setFilterText(u"Ид <> 4"_s);
    ds.setFiltered(true);
    QVERIFY(!ds.gotoBookmark(mark));
    QCOMPARE(ds.positionOf(mark), -1);

    ds.setFiltered(false);
    openSample(ds); // a reopen renews the row ids
    QCOMPARE(ds.positionOf(mark), -1);
}

// Ties keep load order. Бета (1) and бета (4) are equal ignoring case, so 1 stays before 4
// ascending and descending, and the null Имя of 5 comes first ascending and last descending.
void tst_dataset::shouldSortStably_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expectedIds");
    QTest::newRow("none_keeps_loaded_order") << u""_s << u"1,2,3,4,5"_s;
    QTest::newRow("text_ignores_case_ties_stable") << u"Имя+"_s << u"5,2,1,4,3"_s;
    QTest::newRow("text_descending_ties_stable") << u"Имя-"_s << u"3,1,4,2,5"_s;
    QTest::newRow("number_nulls_first") << u"Число+"_s << u"2,3,1,4,5"_s;
    QTest::newRow("number_descending_nulls_last") << u"Число-"_s << u"5,1,4,3,2"_s;
    QTest::newRow("date_chronological") << u"Дата+"_s << u"3,2,5,4,1"_s;
    // The null flag (5) comes first, then the false rows by name descending, бета (4) before альфа
    // (2), then the true rows, Гамма (3) before Бета (1).
    QTest::newRow("two_keys_own_directions") << u"Флаг+,Имя-"_s << u"5,4,2,3,1"_s;
}

void tst_dataset::shouldSortStably()
{
    QFETCH(QString, keys);
    QFETCH(QString, expectedIds);
    Dataset ds;
    openSample(ds);
    ds.setSort(sortKeys(ds, u"Ид-"_s)); // a previous order must not leak into ties
    ds.setSort(sortKeys(ds, keys));
    QCOMPARE(columnTexts(ds), expectedIds);
}

// Case is ignored and Ё sorts with Е, so Ёж precedes ель on its second letter, ж before л.
void tst_dataset::shouldSortCyrillicAsInADictionary()
{
    Dataset ds;
    const QStringList words = {u"яблоко"_s,  u"Ёж"_s,    u"жук"_s, u"банан"_s,
                               u"Абрикос"_s, u"Вишня"_s, u"ель"_s};
    QList<QVariantList> rows;
    for (const QString& w : words)
        rows.append({w});
    ds.openWith({{u"Слово"_s, FieldKind::Text}}, rows);
    ds.setSort({{0, Qt::AscendingOrder}});
    QCOMPARE(columnTexts(ds), u"Абрикос,банан,Вишня,Ёж,ель,жук,яблоко"_s);
}

void tst_dataset::shouldSortAsAComparisonSortWould_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("integer") << u"Целое+"_s;
    QTest::newRow("number_descending") << u"Число-"_s;
    QTest::newRow("flag") << u"Флаг+"_s;
    QTest::newRow("text") << u"Текст+"_s;
    QTest::newRow("text_descending") << u"Текст-"_s;
    QTest::newRow("date") << u"Дата+"_s;
    QTest::newRow("moment_descending") << u"Момент-"_s;
    QTest::newRow("three_keys") << u"Текст+,Число-,Целое+"_s;
    QTest::newRow("three_keys_reversed_directions") << u"Флаг-,Момент+,Текст-"_s;
}

// Against an independent comparison sort: the whole set, a filtered part of it, and again after an
// edit brought a new text in.
void tst_dataset::shouldSortAsAComparisonSortWould()
{
    QFETCH(QString, keys);
    Dataset ds;
    openVaried(ds);
    const QList<Dataset::SortKey> sort = sortKeys(ds, keys);
    // columnTexts lists the Ид column joined by commas, the same form comparisonSortIds returns.
    ds.setSort(sort);
    QCOMPARE(columnTexts(ds), comparisonSortIds(ds, sort));

    // Целое >0 keeps the rows holding 2 or 7. Requiring some but not all rows makes the filtered
    // comparison meaningful.
    ds.setFieldCondition(ds.requireField(u"Целое"_s), u">0"_s);
    QVERIFY(ds.recordCount() > 0 && ds.recordCount() < ds.totalRecordCount());
    QCOMPARE(columnTexts(ds), comparisonSortIds(ds, sort));

    ds.clearFieldConditions();
    // ёж is a text absent from the fixture and -7.0 a new number. The sort is set again after post
    // so the edited values take their places.
    ds.setValueAt(0, ds.requireField(u"Текст"_s), u"ёж"_s);
    ds.setValueAt(1, ds.requireField(u"Число"_s), -7.0);
    ds.post();
    ds.setSort(sort);
    QCOMPARE(columnTexts(ds), comparisonSortIds(ds, sort));
}

void tst_dataset::shouldKeepCursorOnItsRowThroughSortAndFilter()
{
    Dataset ds;
    openSample(ds);
    QVERIFY(ds.locate(u"Ид"_s, 4));
    QSignalSpy scrolled(&ds, &Dataset::afterScroll);

    ds.setSort(sortKeys(ds, u"Число-"_s)); // 5,1,4,3,2
    QCOMPARE(ds.value(u"Ид"_s).toInt(), 4);
    QCOMPARE(ds.recNo(), 3);
    QCOMPARE(scrolled.count(), 1); // same row, new number

    ds.setFilterText(u"Число = 2"_s);
    ds.setFiltered(true); // 1,4
    QCOMPARE(ds.value(u"Ид"_s).toInt(), 4);
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(scrolled.count(), 2);

    ds.setSort(sortKeys(ds, u"Имя+"_s)); // nothing moves
    QCOMPARE(scrolled.count(), 2);

    ds.setFilterText(u"Число > 2"_s); // the row goes: the cursor goes to the first row
    QCOMPARE(columnTexts(ds), u"5"_s);
    QCOMPARE(ds.value(u"Ид"_s).toInt(), 5);
    QCOMPARE(scrolled.count(), 3);

    // An empty result leaves no current row: currentRow is -1 and value() returns a null QVariant,
    // where a closed dataset throws.
    ds.setFilterText(u"Число > 100"_s);
    QVERIFY(ds.isEmpty());
    QCOMPARE(ds.currentRow(), -1);
    QCOMPARE(ds.value(u"Ид"_s), QVariant());
}

// The filter text applies only while filtered is true. A field condition applies either way and
// narrows the text's result further.
void tst_dataset::shouldFilter_data()
{
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("conditionField");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expectedIds");

    QTest::newRow("text_only") << u"Число > 1"_s << true << QString() << QString() << u"1,4,5"_s;
    QTest::newRow("null_test") << u"Имя IS NULL"_s << true << QString() << QString() << u"5"_s;
    QTest::newRow("switched_off") << u"Имя IS NULL"_s << false << QString() << QString() << u"1,2,3,4,5"_s;
    // "бет" matches both Бета and бета, so a condition ignores case.
    QTest::newRow("condition_only") << QString() << false << u"Имя"_s << u"бет"_s << u"1,4"_s;
    // Флаг = true keeps 1 and 3; the condition on Имя then keeps only 1.
    QTest::newRow("condition_and_text") << u"Флаг = true"_s << true << u"Имя"_s << u"бет"_s << u"1"_s;
    QTest::newRow("condition_typed") << QString() << false << u"Дата"_s << u">=03.01.2024"_s << u"1,4"_s;
    // Only 1.0 (Ид 3) is below 2; the null Число of Ид 2 does not match.
    QTest::newRow("condition_number") << QString() << false << u"Число"_s << u"<2"_s << u"3"_s;
}

void tst_dataset::shouldFilter()
{
    QFETCH(QString, filterText);
    QFETCH(bool, filtered);
    QFETCH(QString, conditionField);
    QFETCH(QString, condition);
    QFETCH(QString, expectedIds);
    Dataset ds;
    openSample(ds);
    ds.setFilterText(filterText);
    ds.setFiltered(filtered);
    if (!conditionField.isEmpty())
        ds.setFieldCondition(ds.requireField(conditionField), condition);
    QCOMPARE(columnTexts(ds), expectedIds);
    // totalRecordCount counts every loaded row, whatever the filter.
    QCOMPARE(ds.totalRecordCount(), 5);

    ds.setFiltered(false);
    ds.clearFieldConditions();
    QCOMPARE(columnTexts(ds), u"1,2,3,4,5"_s);
}

// A text or condition that does not parse throws and leaves the previous one in force: "Число >"
// lacks a value, Нет_поля names no field, and "x" is not a value for the integer field 0.
void tst_dataset::shouldKeepFilterWhenNewTextDoesNotParse()
{
    Dataset ds;
    openSample(ds);
    ds.setFilterText(u"Число > 1"_s);
    ds.setFiltered(true);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setFilterText(u"Число >"_s));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setFilterText(u"Нет_поля > 1"_s));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setFieldCondition(0, u">x"_s));
    QCOMPARE(ds.filterText(), u"Число > 1"_s);
    QCOMPARE(ds.fieldCondition(0), QString());
    QCOMPARE(columnTexts(ds), u"1,4,5"_s);
}

// On a reopen with new fields, each filter part that no longer fits is cleared and reported
// through filterDropped as condition and reason. The last column lists the expected reports.
void tst_dataset::shouldReportFilterDroppedByReopen_data()
{
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<int>("conditionField"); // -1: none
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("keptFilterText");
    QTest::addColumn<QStringList>("dropped"); // "condition → reason", in the order reported

    const QString goneField =
        u"Число > 1 → Поле «Число» не найдено (условие фильтра «Число > 1», позиция 1)"_s;
    QTest::newRow("filter_text_names_a_gone_field")
        << u"Число > 1"_s << -1 << QString() << QString() << QStringList{goneField};
    QTest::newRow("condition_beyond_the_fields")
        << QString() << 4 << u"=true"_s << QString() << QStringList{u"=true → Нет поля с номером 4"_s};
    QTest::newRow("condition_value_unfit_for_the_new_kind")
        << QString() << 0 << u">3"_s << QString()
        << QStringList{u">3 → Неверное значение «3» в условии «>3»"_s};
    QTest::newRow("filter_text_and_condition_both_gone")
        << u"Число > 1"_s << 4 << u"=true"_s << QString()
        << QStringList{goneField, u"=true → Нет поля с номером 4"_s};
    QTest::newRow("still_valid_filter_text")
        << u"Имя <> 'x'"_s << -1 << QString() << u"Имя <> 'x'"_s << QStringList{};
}

// The new rows have fewer fields, and "Ид" is a date now; a condition on "Имя" survives every time.
void tst_dataset::shouldReportFilterDroppedByReopen()
{
    QFETCH(QString, filterText);
    QFETCH(int, conditionField);
    QFETCH(QString, condition);
    QFETCH(QString, keptFilterText);
    QFETCH(QStringList, dropped);
    Dataset ds;
    openSample(ds);
    ds.setFilterText(filterText);
    ds.setFiltered(true);
    // A condition on field 1 survives every reopen because Имя stays a text field at index 1.
    ds.setFieldCondition(1, u"а"_s);
    if (conditionField >= 0)
        ds.setFieldCondition(conditionField, condition);
    QSignalSpy droppedSpy(&ds, &Dataset::filterDropped);
    QStringList order;
    connect(&ds, &Dataset::afterOpen, &ds, [&] { order << u"afterOpen"_s; });
    connect(&ds, &Dataset::afterScroll, &ds, [&] { order << u"afterScroll"_s; });
    connect(&ds, &Dataset::filterDropped, &ds, [&] { order << u"filterDropped"_s; });

    // Число and field 4 no longer exist, and field 0 is now a date, so ">3" no longer fits it.
    ds.openWith(
        {{u"Ид"_s, FieldKind::Date}, {u"Имя"_s, FieldKind::Text}},
        {{QDate(2024, 1, 1), u"альфа"_s}, {QDate(2024, 1, 2), u"бета"_s}, {QDate(2024, 1, 3), u"гамма"_s}});

    QStringList reported;
    for (const QVariantList& arguments : std::as_const(droppedSpy))
        reported << arguments[0].toString() + u" → "_s + arguments[1].toString();
    QCOMPARE(reported, dropped);
    // The reports follow afterOpen and afterScroll, one per dropped part.
    QCOMPARE(order, QStringList({u"afterOpen"_s, u"afterScroll"_s}) +
                        QStringList(dropped.size(), u"filterDropped"_s));
    QVERIFY(ds.isOpen());
    QCOMPARE(ds.filterText(), keptFilterText);
    QCOMPARE(ds.fieldCondition(1), u"а"_s);
    if (conditionField >= 0)
        QCOMPARE(ds.fieldCondition(conditionField), QString());
    // Each of the three names contains а, so the surviving condition keeps them all.
    QCOMPARE(columnTexts(ds, 1), u"альфа,бета,гамма"_s);
}

// The first setValue enters Edit with one stateChanged. Text is converted to the field's kind, and
// a failed conversion throws and keeps the previous value. Moving the cursor posts the row.
void tst_dataset::shouldEditInMemory()
{
    Dataset ds;
    openSample(ds);
    QSignalSpy states(&ds, &Dataset::stateChanged);
    ds.setValue(u"Число"_s, 7.5);
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QCOMPARE(states.count(), 1);
    QCOMPARE(ds.value(u"Число"_s), QVariant(7.5));
    // Row 1 (Ид 2) keeps its null Число, a null QVariant of type double.
    QCOMPARE(ds.valueAt(1, 2), QVariant(QMetaType(QMetaType::Double))); // other rows untouched

    ds.setValue(u"Дата"_s, u"07.03.2024"_s); // text is read for the field's kind
    QCOMPARE(ds.value(u"Дата"_s), QVariant(QDate(2024, 3, 7)));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue(u"Число"_s, u"много"_s));
    QCOMPARE(ds.value(u"Число"_s), QVariant(7.5));

    ds.next(); // leaving the row posts it
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(ds.valueAt(0, 2), QVariant(7.5));
    QCOMPARE(ds.textAt(0, 3), u"07.03.2024"_s);

    ds.setValue(u"Имя"_s, u"изменено"_s);
    // cancel restores the posted value of the current row, Ид 2.
    ds.cancel();
    QCOMPARE(ds.value(u"Имя"_s), QVariant(u"альфа"_s));

    ds.setValue(u"Имя"_s, u""_s); // an emptied text is stored as null
    ds.post();
    QVERIFY(ds.isNull(u"Имя"_s));
}

// An appended row goes last (recNo 6). Cancel removes it and returns to the row where append
// started. Leaving an untouched appended row drops it; leaving a changed one posts it.
void tst_dataset::shouldDiscardOrKeepAppendedRows()
{
    Dataset ds;
    openSample(ds);
    ds.next();
    ds.append();
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QCOMPARE(ds.recordCount(), 6);
    QCOMPARE(ds.recNo(), 6);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 5);
    QCOMPARE(ds.value(u"Ид"_s).toInt(), 2); // back where the append started

    ds.append();
    ds.first(); // untouched: it just disappears
    QCOMPARE(ds.recordCount(), 5);
    QCOMPARE(ds.state(), Dataset::State::Browse);

    ds.append();
    ds.setValue(u"Имя"_s, u"новый"_s);
    ds.first(); // changed: posted
    QCOMPARE(ds.recordCount(), 6);
    QCOMPARE(ds.textAt(5, 1), u"новый"_s);
    // The posted row's Ид stays null, since nothing set it and no database assigns one.
    QVERIFY(ds.valueAt(5, 0).isNull());
}

void tst_dataset::shouldDeleteRows()
{
    Dataset ds;
    openSample(ds);
    ds.next();
    ds.deleteRecord();
    QCOMPARE(columnTexts(ds), u"1,3,4,5"_s);
    QCOMPARE(ds.value(u"Ид"_s).toInt(), 3); // the next row takes the place
    ds.last();
    ds.setValue(u"Имя"_s, u"x"_s);
    ds.deleteRecord(); // a pending edit goes with the row
    QCOMPARE(columnTexts(ds), u"1,3,4"_s);
    QCOMPARE(ds.value(u"Ид"_s).toInt(), 4);
    QCOMPARE(ds.state(), Dataset::State::Browse);

    // An empty openWith leaves no row: deleteRecord does nothing, and setValue throws.
    ds.openWith({{u"Ид"_s, FieldKind::Integer}}, {});
    ds.deleteRecord();
    QVERIFY(ds.isEmpty());
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue(0, 1)); // nothing to edit
}

// readOnlyChanged fires only on an actual change. A read-only field refuses setValue without
// entering Edit, and a read-only dataset refuses edits, appends and deletes.
void tst_dataset::shouldRefuseChangesWhenReadOnly()
{
    Dataset ds;
    openSample(ds);
    QSignalSpy readOnlyChanges(&ds, &Dataset::readOnlyChanged);
    ds.setFieldReadOnly(1, true);
    ds.setFieldReadOnly(1, true);
    QCOMPARE(readOnlyChanges.count(), 1); // only a change is announced
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue(1, u"x"_s));
    QCOMPARE(ds.state(), Dataset::State::Browse);
    ds.setReadOnly(true);
    ds.setReadOnly(true);
    QCOMPARE(readOnlyChanges.count(), 2);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue(2, 1.0));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.append());
    QVERIFY_THROWS_EXCEPTION(DbError, ds.deleteRecord());
    QCOMPARE(ds.recordCount(), 5);
}

// disableControls nests like a counter, so two calls need two enableControls. While disabled, the
// sort, filter and edit emit no reset, reordered or rowChanged; the final enable emits a single
// reset.
void tst_dataset::shouldHoldViewSignalsWhileControlsDisabled()
{
    Dataset ds;
    openSample(ds);
    QSignalSpy resets(&ds, &Dataset::reset);
    QSignalSpy reorders(&ds, &Dataset::reordered);
    QSignalSpy changes(&ds, &Dataset::rowChanged);
    ds.disableControls();
    ds.disableControls();
    ds.setSort(sortKeys(ds, u"Имя+"_s));
    ds.setFilterText(u"Число > 1"_s);
    ds.setFiltered(true);
    ds.setValue(1, u"y"_s);
    ds.enableControls();
    QCOMPARE(resets.count(), 0); // still disabled once
    ds.enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(reorders.count(), 0);
    QCOMPARE(changes.count(), 0);
}

void tst_dataset::shouldLoadThroughConnection()
{
    // Written straight to the table before opening, so the date kind from _column_kinds turns this
    // text into a QDate on load.
    run(m_connection->database(), u"UPDATE Таблица_Изг SET Дата = '2024-02-05' WHERE Код_Цеха_Изг = 1"_s);
    Dataset ds;
    QSignalSpy opened(&ds, &Dataset::afterOpen);
    openManufacturers(ds);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(ds.fieldNames(),
             QStringList({u"Код_Цеха_Изг"_s, u"Цех_Изг"_s, u"Предприятие"_s, u"Примечание"_s, u"Дата"_s}));
    QCOMPARE(ds.field(0).kind, FieldKind::Integer);
    QCOMPARE(ds.field(4).kind, FieldKind::Date);
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.value(u"Код_Цеха_Изг"_s), QVariant(qint64(1)));
    QCOMPARE(ds.value(u"Дата"_s), QVariant(QDate(2024, 2, 5)));
    QVERIFY(ds.isNull(u"Примечание"_s));
    QCOMPARE(ds.textAt(1, 2), u"Завод"_s);

    ds.open(); // already open: nothing is read again
    QVERIFY(m_connection->statementLog().isEmpty());
}

// A failed query throws, leaves the dataset closed and emits no afterOpen.
void tst_dataset::shouldStayClosedWhenQueryFails()
{
    Dataset ds;
    ds.setConnection(m_connection.get());
    ds.setCommandText(u"SELECT * FROM Нет_Таблицы"_s);
    QSignalSpy opened(&ds, &Dataset::afterOpen);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
    QVERIFY(!ds.isOpen());
    QCOMPARE(opened.count(), 0);
}

// The UPDATE sets only the changed columns, in field order. Its WHERE holds the key plus each
// changed column's old value, IS NULL where that was null, so it matches only while those columns
// still hold what was read. The date is stored as the text '2024-03-01'.
void tst_dataset::shouldWriteChangedColumnsBack()
{
    Dataset ds;
    openManufacturers(ds);
    ds.next();
    ds.setValue(u"Примечание"_s, u"важно"_s);
    ds.setValue(u"Цех_Изг"_s, u"Цех 2а"_s);
    ds.setValue(u"Дата"_s, QDate(2024, 3, 1));
    ds.first(); // leaving the row writes it
    QCOMPARE(
        m_connection->statementLog(),
        QStringList(u"UPDATE [Таблица_Изг] SET [Цех_Изг]=?, [Примечание]=?, [Дата]=? WHERE [Код_Цеха_Изг]=? "
                    u"AND [Цех_Изг]=? AND [Примечание] IS NULL AND [Дата] IS NULL"_s));
    QCOMPARE(fetchRow(m_connection->database(),
                      u"SELECT Цех_Изг, Примечание, Дата FROM Таблица_Изг WHERE Код_Цеха_Изг = 2"_s),
             QVariantList({u"Цех 2а"_s, u"важно"_s, u"2024-03-01"_s}));

    m_connection->clearStatementLog();
    ds.edit();
    // A post with no change writes nothing. A column set and then set back still counts as
    // changed: Примечание was null, is null again, and an UPDATE is still sent.
    ds.post(); // nothing changed: nothing written
    ds.setValue(u"Примечание"_s, u"важно"_s);
    ds.setValue(u"Примечание"_s, QVariant());
    ds.post();
    QCOMPARE(
        m_connection->statementLog(),
        QStringList(
            u"UPDATE [Таблица_Изг] SET [Примечание]=? WHERE [Код_Цеха_Изг]=? AND [Примечание] IS NULL"_s));
    QCOMPARE(fetchRow(m_connection->database(),
                      u"SELECT Примечание IS NULL FROM Таблица_Изг WHERE Код_Цеха_Изг = 1"_s),
             QVariantList({1}));
}

// The key is left out of the INSERT, and the new key 3, after the existing 1 and 2, is read from
// RETURNING into the row.
void tst_dataset::shouldInsertAndTakeKeyFromDatabase()
{
    Dataset ds;
    openManufacturers(ds);
    ds.append();
    ds.setValue(u"Цех_Изг"_s, u"Новый"_s);
    ds.setValue(u"Предприятие"_s, u"Завод 2"_s);
    ds.post();
    QCOMPARE(
        m_connection->statementLog(),
        QStringList(
            u"INSERT INTO [Таблица_Изг] ([Цех_Изг], [Предприятие]) VALUES (?, ?) RETURNING [Код_Цеха_Изг]"_s));
    QCOMPARE(ds.value(u"Код_Цеха_Изг"_s), QVariant(qint64(3)));
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(fetchRow(m_connection->database(), u"SELECT Цех_Изг FROM Таблица_Изг WHERE Код_Цеха_Изг = 3"_s),
             QVariantList({u"Новый"_s}));

    // The new key addresses the row from now on.
    m_connection->clearStatementLog();
    ds.deleteRecord();
    QCOMPARE(fetchRow(m_connection->database(), u"SELECT COUNT(*) FROM Таблица_Изг"_s), QVariantList({2}));
}

// The DELETE addresses the row by key alone, and the next row becomes current.
void tst_dataset::shouldDeleteFromDatabase()
{
    Dataset ds;
    openManufacturers(ds);
    ds.deleteRecord();
    QCOMPARE(m_connection->statementLog(),
             QStringList(u"DELETE FROM [Таблица_Изг] WHERE [Код_Цеха_Изг]=?"_s));
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.value(u"Код_Цеха_Изг"_s), QVariant(qint64(2)));
    QCOMPARE(fetchRow(m_connection->database(), u"SELECT Код_Цеха_Изг FROM Таблица_Изг"_s),
             QVariantList({2}));
}

// A refused write keeps the cursor on its row in Edit with the refused value. For an insert the
// row stays in Insert until cancel, and nothing reaches the table.
void tst_dataset::shouldKeepEditStateWhenPostIsRefused()
{
    run(m_connection->database(),
        u"CREATE TRIGGER no_bad BEFORE UPDATE ON Таблица_Изг WHEN NEW.Цех_Изг = 'плохо' "
        u"BEGIN SELECT RAISE(ABORT, 'Имя запрещено'); END"_s);
    run(m_connection->database(),
        u"CREATE TRIGGER no_bad_new BEFORE INSERT ON Таблица_Изг WHEN NEW.Цех_Изг = 'плохо' "
        u"BEGIN SELECT RAISE(ABORT, 'Имя запрещено'); END"_s);
    Dataset ds;
    openManufacturers(ds);
    ds.setValue(u"Цех_Изг"_s, u"плохо"_s);
    try {
        // next() posts before moving; the throw stops the move.
        ds.next();
        QFAIL("the refused row was left");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains(u"Имя запрещено"_s), qPrintable(error.text()));
    }
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QCOMPARE(ds.value(u"Цех_Изг"_s), QVariant(u"плохо"_s));
    QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    ds.setValue(u"Цех_Изг"_s, u"хорошо"_s); // corrected, it goes through
    ds.post();
    QCOMPARE(fetchRow(m_connection->database(), u"SELECT Цех_Изг FROM Таблица_Изг WHERE Код_Цеха_Изг = 1"_s),
             QVariantList({u"хорошо"_s}));

    ds.append();
    ds.setValue(u"Цех_Изг"_s, u"плохо"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QCOMPARE(ds.recordCount(), 3);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(fetchRow(m_connection->database(), u"SELECT COUNT(*) FROM Таблица_Изг"_s), QVariantList({2}));
}

void tst_dataset::shouldWriteThroughViewWithInsteadOfTrigger()
{
    // SQLite reports no affected rows for writes that an INSTEAD OF trigger carries out.
    QSqlDatabase& db = m_connection->database();
    run(db, u"CREATE VIEW View_Изг AS SELECT * FROM Таблица_Изг"_s);
    run(db,
        u"CREATE TRIGGER view_upd INSTEAD OF UPDATE ON View_Изг BEGIN "
        u"UPDATE Таблица_Изг SET Примечание = NEW.Примечание WHERE Код_Цеха_Изг = OLD.Код_Цеха_Изг; END"_s);
    run(db, u"CREATE TRIGGER view_del INSTEAD OF DELETE ON View_Изг BEGIN "
            u"DELETE FROM Таблица_Изг WHERE Код_Цеха_Изг = OLD.Код_Цеха_Изг; END"_s);
    Dataset ds;
    // The view is the update table, so writes go through its INSTEAD OF triggers. Post still ends
    // in Browse, and the delete removes the row both here and in Таблица_Изг.
    openManufacturers(ds, u"View_Изг"_s);
    ds.setValue(u"Примечание"_s, u"через вид"_s);
    ds.post();
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(fetchRow(db, u"SELECT Примечание FROM Таблица_Изг WHERE Код_Цеха_Изг = 1"_s),
             QVariantList({u"через вид"_s}));
    ds.deleteRecord();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(fetchRow(db, u"SELECT COUNT(*) FROM Таблица_Изг"_s), QVariantList({1}));
}

void tst_dataset::shouldRefuseToWriteRowWithoutKey()
{
    // "WHERE key = NULL" would match nothing and report success while the change is lost.
    Dataset ds;
    // The row's key is null. Both post and delete throw before any statement is sent, as the empty
    // log shows, and the failed post stays in Edit.
    ds.setConnection(m_connection.get());
    ds.setUpdateTable(u"Таблица_Изг"_s, u"Код_Цеха_Изг"_s);
    ds.openWith({{u"Код_Цеха_Изг"_s, FieldKind::Integer}, {u"Цех_Изг"_s, FieldKind::Text}},
                {{QVariant(), u"Цех 1"_s}});
    m_connection->clearStatementLog();
    ds.setValue(1, u"Цех 9"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    QCOMPARE(ds.state(), Dataset::State::Edit);
    ds.cancel();
    QVERIFY_THROWS_EXCEPTION(DbError, ds.deleteRecord());
    QCOMPARE(ds.recordCount(), 1);
    QVERIFY(m_connection->statementLog().isEmpty());
}

QTEST_GUILESS_MAIN(tst_dataset)
#include "tst_dataset.moc"
