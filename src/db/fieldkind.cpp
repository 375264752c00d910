/*
 * Converts field values between three forms: normalise coerces a driver's value to the kind's
 * stored type, toText renders a value for display and editing, and fromText reads typed text back,
 * reporting failure through ok. The date parsers try fixed formats in order and keep the first
 * valid result, and normalise tries a plain ISO parse before falling back to fromText.
 * checkedInt64 guards double-to-integer conversion.
 */
#include "db/fieldkind.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

std::optional<qint64> checkedInt64(double value)
{
    // 2^63 is exact as a double; every finite double below it and not below -2^63 converts exactly
    // once truncated.
    const double whole = std::trunc(value);
    // Truncation goes toward zero, so -3.9 gives -3; NaN, infinities and values outside [-2^63,
    // 2^63) give nullopt.
    if (!std::isfinite(whole) || whole < -0x1p63 || whole >= 0x1p63)
        return std::nullopt;
    return qint64(whole);
}

namespace fieldtext {

namespace {

QString numberText(double value)
{
    // Shortest exact form, with the Russian decimal comma and no group separators, so that an edit
    // box shows a number as the user would type it.
    QString text = QString::number(value, 'g', 15);
    // Fifteen digits keep 0.1 from showing as 0.10000000000000001; a number such as 1e20 that
    // would need an exponent takes the fixed form with six decimals instead.
    if (text.contains(u'e'))
        text = QString::number(value, 'f', 6);
    return text.replace(u'.', u',');
}

QDate parseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
        QDate date = QDate::fromString(trimmed, QLatin1String(format));
        if (date.isValid()) {
            if (QLatin1String(format) == u"dd.MM.yy"_s)
                date = date.addYears(100); // two-digit years mean this century
            return date;
        }
    }
    return {};
}

QDateTime parseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const char* format : {"dd.MM.yyyy H:mm:ss", "dd.MM.yyyy H:mm", "yyyy-MM-dd HH:mm:ss",
                               "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss.zzz"}) {
        QDateTime value = QDateTime::fromString(trimmed, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    const QDate date = parseDate(trimmed);
    // A text with no time part falls back to its date at midnight.
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace

QString toText(const QVariant& value, FieldKind kind)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case FieldKind::Integer:
        return QString::number(value.toLongLong());
    case FieldKind::Number:
        return numberText(value.toDouble());
    case FieldKind::Boolean:
        return value.toBool() ? u"True"_s : u"False"_s;
    case FieldKind::Date: {
        const QDate date =
            value.typeId() == QMetaType::QDate ? value.toDate() : normalise(value, kind).toDate();
        return date.toString(QLatin1String(dateFormat));
    }
    case FieldKind::DateTime: {
        const QDateTime dt =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime() : normalise(value, kind).toDateTime();
        // A date-time at midnight shows as a plain date: the time adds nothing there.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QLatin1String(dateFormat));
        return dt.toString(QLatin1String(dateTimeFormat));
    }
    case FieldKind::Text:
        break;
    }
    return value.toString();
}

QVariant fromText(const QString& text, FieldKind kind, bool* ok)
{
    bool good = true;
    QVariant result;
    const QString trimmed = text.trimmed();
    // A blank entry for a non-text field means null and still counts as valid.
    if (trimmed.isEmpty() && kind != FieldKind::Text) {
        result = QVariant();
    } else {
        switch (kind) {
        case FieldKind::Integer: {
            const qint64 v = trimmed.toLongLong(&good);
            result = good ? QVariant(v) : QVariant();
            break;
        }
        case FieldKind::Number: {
            QString normalised = trimmed;
            // Spaces and non-breaking spaces are dropped as group separators and the comma becomes
            // a point, so "1 234,5" reads as 1234.5.
            normalised.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
            const double v = normalised.toDouble(&good);
            result = good ? QVariant(v) : QVariant();
            break;
        }
        case FieldKind::Boolean: {
            const QString lower = trimmed.toLower();
            // Any word outside these two sets leaves the result null and reports failure.
            if (lower == u"true" || lower == u"1" || lower == u"да")
                result = true;
            else if (lower == u"false" || lower == u"0" || lower == u"нет")
                result = false;
            else
                good = false;
            break;
        }
        case FieldKind::Date: {
            const QDate d = parseDate(trimmed);
            good = d.isValid();
            result = good ? QVariant(d) : QVariant();
            break;
        }
        case FieldKind::DateTime: {
            const QDateTime d = parseDateTime(trimmed);
            good = d.isValid();
            result = good ? QVariant(d) : QVariant();
            break;
        }
        case FieldKind::Text:
            // The untrimmed text is kept, so a Text value keeps its outer spaces.
            result = text;
            break;
        }
    }
    if (ok)
        *ok = good;
    return result;
}

QVariant normalise(const QVariant& raw, FieldKind kind)
{
    if (raw.isNull() || !raw.isValid())
        return {};
    switch (kind) {
    case FieldKind::Integer:
        return QVariant(raw.toLongLong());
    case FieldKind::Number:
        return QVariant(raw.toDouble());
    case FieldKind::Boolean:
        // Unlike fromText, a driver's string here is true only for "1" or "true" and false for any
        // other text.
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString().trimmed().toLower();
            return QVariant(s == u"1" || s == u"true");
        }
        return QVariant(raw.toBool());
    case FieldKind::Date:
        switch (raw.typeId()) {
        case QMetaType::QDate:
            return raw;
        case QMetaType::QDateTime:
            return QVariant(raw.toDateTime().date());
        default: {
            const QString s = raw.toString();
            // Only the first ten characters are read, so an ISO text with a time still yields its
            // date; other texts go to fromText, and one that fails there gives null.
            const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            return d.isValid() ? QVariant(d) : fromText(s, kind);
        }
        }
    case FieldKind::DateTime:
        switch (raw.typeId()) {
        case QMetaType::QDateTime:
            return raw;
        case QMetaType::QDate:
            return QVariant(QDateTime(raw.toDate(), QTime(0, 0)));
        default: {
            // The embedded database gives ISO texts ("2025-01-12 10:27:00"): read directly, they skip
            // the typed forms that fromText tries first, each a costly parse with a local-time lookup.
            const QString s = raw.toString();
            const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            return dt.isValid() ? QVariant(dt) : fromText(s, kind);
        }
        }
    case FieldKind::Text:
        // Non-string values of a Text field are stored as their string form.
        return raw.typeId() == QMetaType::QString ? raw : QVariant(raw.toString());
    }
    // Reached only for a kind value outside the enum's cases; the raw value is returned unchanged.
    return raw;
}

} // namespace fieldtext
