/*
 * Checks ColumnStore through table-driven Qt Test slots, each _data slot listing rows that its
 * partner slot fetches. Columns are built by appending raw values, so each case also checks how
 * raw input is converted for the column's FieldKind. The cases cover reading back values and
 * texts, text pooling during and after a load, ranking rows, exact matching and erasing rows.
 */
#include "db/columnstore.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Appends each raw value in order, so row i of the column holds values[i].
ColumnStore columnOf(FieldKind kind, const QVariantList& raws)
{
    ColumnStore column(kind);
    for (const QVariant& raw : raws)
        column.appendRaw(raw);
    return column;
}

// Every cell's field text top to bottom, "null" for a null cell, joined by "|" (numbers have a
// decimal comma).
QString cells(const ColumnStore& column)
{
    // "null" marks a null cell so that it cannot be confused with an empty text.
    QStringList texts;
    for (size_t row = 0; row < column.size(); ++row)
        texts << (column.value(row).isNull() ? u"null"_s : column.text(row));
    return texts.join(u'|');
}

} // namespace

class tst_columnstore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shouldReadBackAppendedValues_data();
    void shouldReadBackAppendedValues();
    void shouldPoolTexts_data();
    void shouldPoolTexts();
    void shouldRankRows_data();
    void shouldRankRows();
    void shouldMatchExactly_data();
    void shouldMatchExactly();
    void shouldEraseRows_data();
    void shouldEraseRows();
};

void tst_columnstore::shouldReadBackAppendedValues_data()
{
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QVariant>("raw");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("text");

    // Each row gives the raw value, the QVariant that value() should return and the cell's text.
    // Numbers print with a decimal comma ("2,5", with 3.0 as "3"), booleans as "True"/"False",
    // dates as dd.MM.yyyy, and moments with no leading zero on the hour.
    QTest::newRow("integer_from_int")
        << FieldKind::Integer << QVariant(42) << QVariant(qint64(42)) << u"42"_s;
    QTest::newRow("integer_from_text")
        << FieldKind::Integer << QVariant(u"-17"_s) << QVariant(qint64(-17)) << u"-17"_s;
    // A null raw value gives a null QVariant of the kind's own type, so metaType still matches.
    QTest::newRow("integer_null") << FieldKind::Integer << QVariant()
                                  << QVariant(QMetaType::fromType<qint64>()) << u""_s;
    QTest::newRow("number_from_double") << FieldKind::Number << QVariant(2.5) << QVariant(2.5) << u"2,5"_s;
    QTest::newRow("number_from_int") << FieldKind::Number << QVariant(3) << QVariant(3.0) << u"3"_s;
    QTest::newRow("number_null") << FieldKind::Number << QVariant() << QVariant(QMetaType::fromType<double>())
                                 << u""_s;
    QTest::newRow("boolean_from_int") << FieldKind::Boolean << QVariant(1) << QVariant(true) << u"True"_s;
    QTest::newRow("boolean_from_text")
        << FieldKind::Boolean << QVariant(u"false"_s) << QVariant(false) << u"False"_s;
    QTest::newRow("boolean_null") << FieldKind::Boolean << QVariant() << QVariant(QMetaType::fromType<bool>())
                                  << u""_s;
    QTest::newRow("text") << FieldKind::Text << QVariant(u"Цех 1"_s) << QVariant(u"Цех 1"_s) << u"Цех 1"_s;
    QTest::newRow("text_from_int") << FieldKind::Text << QVariant(12) << QVariant(u"12"_s) << u"12"_s;
    // An empty text stays a non-null empty string.
    QTest::newRow("text_empty_is_no_null") << FieldKind::Text << QVariant(u""_s) << QVariant(u""_s) << u""_s;
    QTest::newRow("text_null") << FieldKind::Text << QVariant() << QVariant(QMetaType::fromType<QString>())
                               << u""_s;
    // ISO text is converted to a date; the rows after it check that days before 1900 and moments
    // before 1970 come back unchanged.
    QTest::newRow("date_from_iso_text")
        << FieldKind::Date << QVariant(u"2024-03-05"_s) << QVariant(QDate(2024, 3, 5)) << u"05.03.2024"_s;
    QTest::newRow("date_before_1900") << FieldKind::Date << QVariant(QDate(1899, 12, 31))
                                      << QVariant(QDate(1899, 12, 31)) << u"31.12.1899"_s;
    QTest::newRow("date_null") << FieldKind::Date << QVariant() << QVariant(QMetaType::fromType<QDate>())
                               << u""_s;
    QTest::newRow("moment_before_1970")
        << FieldKind::DateTime << QVariant(QDateTime(QDate(1960, 5, 1), QTime(8, 0)))
        << QVariant(QDateTime(QDate(1960, 5, 1), QTime(8, 0))) << u"01.05.1960 8:00:00"_s;
    QTest::newRow("moment_null") << FieldKind::DateTime << QVariant()
                                 << QVariant(QMetaType::fromType<QDateTime>()) << u""_s;
}

// Each value between two others, so that a misplaced cell or null bit shows.
void tst_columnstore::shouldReadBackAppendedValues()
{
    QFETCH(FieldKind, kind);
    QFETCH(QVariant, raw);
    QFETCH(QVariant, expected);
    QFETCH(QString, text);
    ColumnStore column(kind);
    column.appendNull();
    column.appendRaw(raw);
    column.appendNull();
    QCOMPARE(column.size(), size_t(3));
    const QVariant value = column.value(1);
    // Type and nullness are compared on their own before the values, so a failure names which of
    // them differs.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value.isNull(), expected.isNull());
    QCOMPARE(value, expected);
    QCOMPARE(column.text(1), text);
    // The null neighbours must stay null and keep the kind's type.
    QVERIFY(column.value(0).isNull());
    QCOMPARE(column.value(2).metaType(), expected.metaType());
}

void tst_columnstore::shouldPoolTexts_data()
{
    QTest::addColumn<QStringList>("leading");
    QTest::addColumn<int>("distinct"); // then "д1" … "дN"
    QTest::addColumn<bool>("finishLoad");
    QTest::addColumn<QStringList>("trailing");
    QTest::addColumn<int>("pooled");

    // Five texts with two distinct values pool into 2 entries.
    QTest::newRow("repeats_held_once")
        << QStringList{u"Цех 1"_s, u"Цех 2"_s, u"Цех 1"_s, u"Цех 2"_s, u"Цех 1"_s} << 0 << false
        << QStringList{} << 2;
    // 2000 distinct texts hardly repeat, so hashing stops, and after that only a text equal to the
    // one just before it shares an entry. The trailing д1, д1, д5 then add 2 (one д1 for the run,
    // plus д5), giving 2002.
    QTest::newRow("hashing_stops_when_the_sample_hardly_repeats")
        << QStringList{} << 2000 << false << QStringList{u"д1"_s, u"д1"_s, u"д5"_s} << 2002;
    // 4000 copies of д1 make the sample repeat, so hashing goes on. д1 … д2000 add 1999 new texts
    // to reach 2000, and the trailing д1 and д5 are found in the pool.
    QTest::newRow("hashing_goes_on_when_the_sample_repeats")
        << QStringList(4000, u"д1"_s) << 2000 << false << QStringList{u"д1"_s, u"д5"_s} << 2000;
    // After finishLoad only runs share: а, а, б following а, б add the first а and the б but not
    // the second а, so 2 + 2 = 4.
    QTest::newRow("after_load_only_runs_share")
        << QStringList{u"а"_s, u"б"_s} << 0 << true << QStringList{u"а"_s, u"а"_s, u"б"_s} << 4;
}

void tst_columnstore::shouldPoolTexts()
{
    QFETCH(QStringList, leading);
    QFETCH(int, distinct);
    QFETCH(bool, finishLoad);
    QFETCH(QStringList, trailing);
    QFETCH(int, pooled);
    // texts keeps every appended text in order, so each row can be read back after pooling.
    QStringList texts = leading;
    for (int i = 1; i <= distinct; ++i)
        texts << u"д%1"_s.arg(i);
    ColumnStore column(FieldKind::Text);
    for (const QString& text : std::as_const(texts))
        column.appendRaw(text);
    if (finishLoad)
        column.finishLoad();
    for (const QString& text : trailing)
        column.appendRaw(text);
    texts << trailing;

    // The pool count checks the sharing, and the row texts check that sharing did not change any
    // row's value.
    QCOMPARE(column.pooledTextCount(), size_t(pooled));
    QCOMPARE(column.size(), size_t(texts.size()));
    for (qsizetype row = 0; row < texts.size(); ++row)
        QCOMPARE(column.text(size_t(row)), texts[row]);
}

void tst_columnstore::shouldRankRows_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("top");

    // Ranks are dense and start at 1, with null given 0: equal values share one rank, and top is
    // the highest rank given. Case is ignored here (банан and Банан share 2), and Ёж ranks before
    // ель.
    QTest::newRow("texts_russian_ignoring_case")
        << FieldKind::Text
        << QVariantList{u"яблоко"_s, QVariant(), u"Ёж"_s, u"банан"_s, u"Банан"_s, u"ель"_s, u"Абрикос"_s}
        << u"5,0,3,2,2,4,1"_s << 5;
    // -inf is 1, -1e9 2, -1.5 3, 0 and -0 share 4, 2 is 5 and inf 6, and both NaNs share 7, above
    // infinity.
    QTest::newRow("numbers_negative_zero_nan")
        << FieldKind::Number
        << QVariantList{nan, 0.0, -1.5, QVariant(), -0.0, 2.0, -infinity, infinity, -1e9, nan}
        << u"7,4,3,0,4,5,1,6,2,7"_s << 7;
    // The qint64 minimum takes rank 1, and both -2s share rank 2.
    QTest::newRow("integers_negative")
        << FieldKind::Integer << QVariantList{3, -2, QVariant(), 0, -2, std::numeric_limits<qint64>::min()}
        << u"4,2,0,3,2,1"_s << 4;
    // false ranks below true.
    QTest::newRow("booleans") << FieldKind::Boolean << QVariantList{true, QVariant(), false} << u"2,0,1"_s
                              << 2;
    // 1899 ranks 1, and the two equal 2024 dates share rank 2.
    QTest::newRow("dates_before_1900")
        << FieldKind::Date
        << QVariantList{QDate(2024, 1, 1), QDate(1899, 12, 31), QVariant(), QDate(2024, 1, 1)} << u"2,1,0,2"_s
        << 2;
    // One second is enough to give two moments of the same day separate ranks.
    QTest::newRow("moments_before_1970")
        << FieldKind::DateTime
        << QVariantList{QDateTime(QDate(2024, 1, 1), QTime(0, 0, 1)),
                        QDateTime(QDate(1960, 5, 1), QTime(8, 0)), QDateTime(QDate(2024, 1, 1), QTime(0, 0))}
        << u"3,1,2"_s << 3;
}

void tst_columnstore::shouldRankRows()
{
    QFETCH(FieldKind, kind);
    QFETCH(QVariantList, values);
    QFETCH(QString, ranks);
    QFETCH(int, top);
    ColumnStore column = columnOf(kind, values);
    // rows lists every row 0 … n-1 as the set to rank.
    std::vector<uint32_t> rows(values.size());
    std::iota(rows.begin(), rows.end(), 0u);
    // Each slot starts at 99, so a row the method leaves unranked shows in the compared text.
    std::vector<quint32> given(values.size(), 99);
    // Since rows is 0 … n-1, the ranks written into given line up with values, and the returned
    // value is the top rank.
    QCOMPARE(column.rankRows(rows, given), quint32(top));
    QStringList texts;
    for (quint32 rank : given)
        texts << QString::number(rank);
    QCOMPARE(texts.join(u','), ranks);
}

void tst_columnstore::shouldMatchExactly_data()
{
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("probe");
    QTest::addColumn<bool>("matches");

    // Matching is exact: case counts, and a null matches a null. In these rows an empty text, zero
    // or false does not match a null, and a Number column accepts an integer probe of the same
    // value.
    QTest::newRow("text_same") << FieldKind::Text << QVariant(u"Бета"_s) << QVariant(u"Бета"_s) << true;
    QTest::newRow("text_other_case") << FieldKind::Text << QVariant(u"Бета"_s) << QVariant(u"бета"_s)
                                     << false;
    QTest::newRow("text_null_is_no_empty_text") << FieldKind::Text << QVariant() << QVariant(u""_s) << false;
    QTest::newRow("text_null_with_null") << FieldKind::Text << QVariant() << QVariant() << true;
    QTest::newRow("integer_same") << FieldKind::Integer << QVariant(4) << QVariant(qint64(4)) << true;
    QTest::newRow("integer_other") << FieldKind::Integer << QVariant(4) << QVariant(qint64(5)) << false;
    QTest::newRow("integer_zero_is_no_null") << FieldKind::Integer << QVariant(0) << QVariant() << false;
    QTest::newRow("integer_null_is_no_zero")
        << FieldKind::Integer << QVariant() << QVariant(qint64(0)) << false;
    QTest::newRow("number_by_integer") << FieldKind::Number << QVariant(3.0) << QVariant(3) << true;
    QTest::newRow("boolean_false") << FieldKind::Boolean << QVariant(false) << QVariant(false) << true;
    QTest::newRow("boolean_false_is_no_null") << FieldKind::Boolean << QVariant(false) << QVariant() << false;
    QTest::newRow("date_same") << FieldKind::Date << QVariant(QDate(2024, 1, 3))
                               << QVariant(QDate(2024, 1, 3)) << true;
    QTest::newRow("date_other") << FieldKind::Date << QVariant(QDate(2024, 1, 3))
                                << QVariant(QDate(2024, 1, 4)) << false;
}

void tst_columnstore::shouldMatchExactly()
{
    QFETCH(FieldKind, kind);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, probe);
    QFETCH(bool, matches);
    // A one-row column, so equals compares row 0 with the probe.
    const ColumnStore column = columnOf(kind, {stored});
    QCOMPARE(column.equals(0, probe), matches);
}

void tst_columnstore::shouldEraseRows_data()
{
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("remaining");

    // Erasing a row moves the values and null marks after it up by one, so erasing row 1 from 1,
    // null, 3 leaves 1|3.
    QTest::newRow("integer_middle") << FieldKind::Integer << QVariantList{1, QVariant(), 3} << 1 << u"1|3"_s;
    QTest::newRow("number_last") << FieldKind::Number << QVariantList{1.5, QVariant(), 2.5} << 2
                                 << u"1,5|null"_s;
    // Erasing the first row shifts both the null and в up one place.
    QTest::newRow("text_first") << FieldKind::Text << QVariantList{u"а"_s, QVariant(), u"в"_s} << 0
                                << u"null|в"_s;
    QTest::newRow("date_middle") << FieldKind::Date
                                 << QVariantList{QDate(2024, 1, 1), QDate(2024, 1, 2), QVariant()} << 1
                                 << u"01.01.2024|null"_s;
}

void tst_columnstore::shouldEraseRows()
{
    QFETCH(FieldKind, kind);
    QFETCH(QVariantList, values);
    QFETCH(int, row);
    QFETCH(QString, remaining);
    ColumnStore column = columnOf(kind, values);
    column.erase(size_t(row));
    QCOMPARE(cells(column), remaining);
}

// Runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(tst_columnstore)
#include "tst_columnstore.moc"
