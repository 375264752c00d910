/*
 * Turns report values into the text a cell shows, always through one Russian locale.
 * DisplayFormat::parse reads a format string once into a kind and a decimal count. apply then
 * prints dates through the translated pattern and numbers through toScaledInteger and
 * formatScaled. Plain values, and anything a date or number path cannot read, go through
 * plainText. Numbers are rounded as decimal text before any double exists, and applyToCents
 * rescales sums kept in hundredths to the format's decimals.
 */
#include "report/displayformat.h"

#include "report/reporterror.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QLocale& russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Plain decimal text: optional sign, digits, optional separator and digits, optional exponent.
std::optional<qint64> scaleDecimalText(QString text, int decimals)
{
    static const QRegularExpression pattern(uR"(^([+-]?)(\d*)(?:[.,](\d*))?(?:[eE]([+-]?\d+))?$)"_s);
    // Drops plain and no-break spaces, so grouped text such as "1 234,5" reads as 1234.5.
    text.remove(u' ').remove(QChar(0x00A0));
    const auto match = pattern.match(text);
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return std::nullopt;
    QString digits = match.captured(2) + match.captured(3);
    // Position of the decimal point within digits, moved by the exponent.
    qsizetype point = match.captured(2).size() + match.captured(4).toInt();
    // For "1.5e-3" at 2 decimals the point lands at 1 - 3 = -2, so two zeros go in front, giving
    // "0015" with the point at 0.
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    if (digits.size() < point + decimals + 1)
        digits.append(QString(point + decimals + 1 - digits.size(), u'0'));
    // For "2.675" at 2 decimals the digits are "2675" and the point is at 1, so "267" is kept and
    // the next digit, '5', rounds it up to 268. For "0015" above, "00" is kept and the next digit,
    // '1', leaves 0.
    const QString kept = digits.left(point + decimals);
    // Rounding the magnitude and applying the sign only at the end makes it half away from zero.
    const bool roundUp = digits.at(point + decimals) >= u'5';
    qsizetype firstNonZero = 0;
    while (firstNonZero < kept.size() && kept.at(firstNonZero) == u'0')
        ++firstNonZero;
    const QStringView significant = QStringView(kept).mid(firstNonZero);
    // Eighteen significant digits, plus one for rounding up, stay below the qint64 limit; a longer
    // number throws ReportError naming the text.
    if (significant.size() > 18)
        throw ReportError(u"число %1 слишком велико для отчёта"_s.arg(text));
    // An all-zero kept part such as "00" leaves nothing to parse and counts as 0, so a negative
    // value that rounds to zero comes back as plain 0.
    qint64 scaled = significant.isEmpty() ? 0 : significant.toLongLong();
    if (roundUp)
        ++scaled;
    return match.captured(1) == u"-"_s ? -scaled : scaled;
}

// Maps the template's date letters to Qt's: m becomes M (month) and n becomes m (minute), so
// "dd.mm.yyyy h:nn" turns into "dd.MM.yyyy h:mm"; every other character passes unchanged.
QString translateDatePattern(const QString& pattern)
{
    QString qt;
    for (const QChar c : pattern) {
        if (c == u'm')
            qt += u'M';
        else if (c == u'n')
            qt += u'm';
        else
            qt += c;
    }
    return qt;
}

QString plainText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest round-trip digits with the decimal comma and the grouping removed: 1234.5
        // prints "1234,5".
        return russian()
            .toString(value.toDouble(), 'g', QLocale::FloatingPointShortest)
            .remove(russian().groupSeparator());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QDate:
        return value.toDate().toString(u"dd.MM.yyyy"_s);
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.time() == QTime(0, 0) ? dateTime.date().toString(u"dd.MM.yyyy"_s)
                                              : dateTime.toString(u"dd.MM.yyyy H:mm:ss"_s);
    }
    default:
        return value.toString();
    }
}

} // namespace

std::optional<qint64> toScaledInteger(const QVariant& value, int decimals)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return value.toLongLong() * powerOfTen(decimals);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        // The shortest text of a double uses a point and may carry an exponent such as "1e+20",
        // both of which scaleDecimalText reads; infinities and NaN count as no number.
        return scaleDecimalText(QString::number(number, 'g', QLocale::FloatingPointShortest), decimals);
    }
    case QMetaType::QString:
        return scaleDecimalText(value.toString().trimmed(), decimals);
    default:
        return std::nullopt;
    }
}

DisplayFormat DisplayFormat::parse(const QString& format)
{
    DisplayFormat result;
    if (format.isEmpty())
        return result;
    if (!format.startsWith(u'%')) {
        result.m_kind = Kind::Date;
        result.m_datePattern = translateDatePattern(format);
        return result;
    }
    static const QRegularExpression numeric(uR"(^%(\d*)(?:\.(\d+))?([nmf])$)"_s);
    const auto match = numeric.match(format);
    if (!match.hasMatch())
        throw ReportError(u"непонятный формат «%1»"_s.arg(format));
    // The width in the first group is never read. No precision means 2, and more than 6 is cut to
    // 6: "%10.3n" is a number with 3 decimals, "%.8f" is fixed with 6 and "%m" is money with 2.
    result.m_decimals = match.captured(2).isEmpty() ? 2 : qMin(match.captured(2).toInt(), 6);
    const QChar letter = match.captured(3).at(0);
    result.m_kind = letter == u'n' ? Kind::Number : letter == u'm' ? Kind::Money : Kind::Fixed;
    return result;
}

QString DisplayFormat::apply(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (m_kind) {
    case Kind::Plain:
        return plainText(value);
    case Kind::Date: {
        QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        // A text that fails as a whole falls back to an ISO date in its first ten characters, so a
        // date followed by a time still reads.
        if (!date.isValid() && value.typeId() == QMetaType::QString)
            date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (!date.isValid())
            return plainText(value);
        return value.typeId() == QMetaType::QDateTime ? russian().toString(value.toDateTime(), m_datePattern)
                                                      : russian().toString(date, m_datePattern);
    }
    default:
        if (const auto scaled = toScaledInteger(value, m_decimals))
            return formatScaled(*scaled, m_decimals);
        return plainText(value);
    }
}

QString DisplayFormat::applyToCents(qint64 cents) const
{
    if (m_kind == Kind::Number || m_kind == Kind::Money || m_kind == Kind::Fixed) {
        if (m_decimals >= 2)
            return formatScaled(cents * powerOfTen(m_decimals - 2), m_decimals);
        // Fewer decimals than kopecks: round the kopecks themselves, half away from zero.
        const qint64 divisor = powerOfTen(2 - m_decimals);
        // At 0 decimals, -12350 kopecks gives (12350 + 50) / 100 = 124, printed as "-124".
        const qint64 magnitude = (std::llabs(cents) + divisor / 2) / divisor;
        return formatScaled(cents < 0 ? -magnitude : magnitude, m_decimals);
    }
    // Plain and Date kinds see the amount as a double of whole units, so Plain prints 12345
    // kopecks as "123,45".
    return apply(QVariant(double(cents) / 100.0));
}

QString DisplayFormat::formatScaled(qint64 scaled, int decimals) const
{
    // scaled is already rounded: the double below is the nearest one to it, which prints back exactly at
    // `decimals` places, and zero is a positive zero.
    const double number = double(scaled) / double(powerOfTen(decimals));
    switch (m_kind) {
    case Kind::Money:
        return russian().toCurrencyString(number, QString(), decimals);
    case Kind::Fixed:
        return russian().toString(number, 'f', decimals).remove(russian().groupSeparator());
    default:
        return russian().toString(number, 'f', decimals);
    }
}
