/*
 * Checks DisplayFormat, which parses a format string once and then turns a value into display
 * text, and toScaledInteger, which turns a value into an exact integer of hundredths. The data
 * rows drive parse(format).apply(value) through number, money, date and empty formats over
 * doubles, integers, decimal text, dates and nulls. Separate cases check applyToCents, which
 * formats an integer count of kopecks so that sums never pass through a double. The last case
 * checks that an unknown conversion letter throws ReportError while the format is parsed.
 */
#include "report/displayformat.h"
#include "report/reporterror.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Grouped thousands are separated by U+00A0; expected strings are typed with plain spaces and
// converted by replace, so the comparison fails if an ordinary space comes out.
const QString nbsp = QString(QChar(0x00A0));
}

class tst_displayformat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldFormatValues_data();
    void shouldFormatValues();
    void shouldScaleExactly_data();
    void shouldScaleExactly();
    void shouldFormatSumsInKopecks();
    void shouldRejectUnreadableNumericFormat();
};

void tst_displayformat::shouldFormatValues_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number grouped") << u"%2.2n"_s << QVariant(1234567.891)
                                    << u"1 234 567,89"_s.replace(u' ', nbsp);
    // The double nearest 2.675 lies just below it, so 2,68 shows that rounding is done on the
    // decimal digits, not on the binary value.
    QTest::newRow("number rounds half up") << u"%2.2n"_s << QVariant(2.675) << u"2,68"_s;
    // -0.004 rounds to zero at two places and must not keep its minus sign.
    QTest::newRow("no negative zero") << u"%2.2n"_s << QVariant(-0.004) << u"0,00"_s;
    QTest::newRow("negative number") << u"%2.2n"_s << QVariant(-1500.5) << u"-1 500,50"_s.replace(u' ', nbsp);
    QTest::newRow("number from int") << u"%2.2n"_s << QVariant(7) << u"7,00"_s;
    QTest::newRow("number from decimal text")
        << u"%2.2n"_s << QVariant(u"12345.6750"_s) << u"12 345,68"_s.replace(u' ', nbsp);
    // A value that does not read as a number is passed through unchanged instead of failing.
    QTest::newRow("text that is no number stays") << u"%2.2n"_s << QVariant(u"по счёту"_s) << u"по счёту"_s;
    QTest::newRow("null is empty") << u"%2.2n"_s << QVariant() << QString();
    QTest::newRow("money") << u"%2.2m"_s << QVariant(1234567.891)
                           << u"1 234 567,89 ₽"_s.replace(u' ', nbsp);
    QTest::newRow("date as day.month.year")
        << u"dd.mm.yyyy"_s << QVariant(QDate(2024, 3, 5)) << u"05.03.2024"_s;
    QTest::newRow("date of a date-time")
        << u"dd.mm.yyyy"_s << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7))) << u"05.03.2024"_s;
    QTest::newRow("date from ISO text") << u"dd.mm.yyyy"_s << QVariant(u"2024-03-05"_s) << u"05.03.2024"_s;
    QTest::newRow("null date is empty") << u"dd.mm.yyyy"_s << QVariant(QDate()) << QString();
    QTest::newRow("plain text as is") << QString() << QVariant(u"  10 / 3"_s) << u"  10 / 3"_s;
    QTest::newRow("plain double, decimal comma") << QString() << QVariant(1234.5) << u"1234,5"_s;
    QTest::newRow("plain int") << QString() << QVariant(245) << u"245"_s;
    QTest::newRow("plain date") << QString() << QVariant(QDate(2024, 12, 31)) << u"31.12.2024"_s;
}

void tst_displayformat::shouldFormatValues()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::parse(format).apply(value), expected);
}

void tst_displayformat::shouldScaleExactly_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("kopecks");
    QTest::newRow("double that prints short") << QVariant(0.1) << qint64(10);
    // -2.675 × 100 is -267.5, which rounds away from zero to -268.
    QTest::newRow("half away from zero") << QVariant(-2.675) << qint64(-268);
    // A grouping space and a decimal comma are read too: 1234.565 is 123456.5 hundredths, rounded
    // up to 123457.
    QTest::newRow("decimal comma") << QVariant(u"1 234,565"_s) << qint64(123457);
    QTest::newRow("exponent") << QVariant(1.5e10) << qint64(1500000000000);
    QTest::newRow("large int") << QVariant(qint64(90000000000)) << qint64(9000000000000);
}

void tst_displayformat::shouldScaleExactly()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, kopecks);
    QCOMPARE(toScaledInteger(value, 2), std::optional<qint64>(kopecks));
}

void tst_displayformat::shouldFormatSumsInKopecks()
{
    // 0.1 + 0.2 summed as doubles is 0.30000000000000004; in kopecks it is 30.
    QCOMPARE(DisplayFormat::parse(u"%2.2m"_s).applyToCents(10 + 20), u"0,30 ₽"_s.replace(u' ', nbsp));
    // -150 kopecks is -1.50; with no decimals it rounds away from zero to -2.
    QCOMPARE(DisplayFormat::parse(u"%2.0n"_s).applyToCents(-150), u"-2"_s);
    QCOMPARE(DisplayFormat::parse(u"%2.2n"_s).applyToCents(0), u"0,00"_s);
}

void tst_displayformat::shouldRejectUnreadableNumericFormat()
{
    // The format is refused while it is parsed, before any value is formatted.
    QVERIFY_THROWS_EXCEPTION(ReportError, DisplayFormat::parse(u"%2.2q"_s));
}

QTEST_APPLESS_MAIN(tst_displayformat)
#include "tst_displayformat.moc"
