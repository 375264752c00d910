/*
 * Holds one dataset column in a compact form: a null flag per row, plus one value vector chosen by
 * kind. Number uses doubles, Text uses ids into a text pool, and the other kinds use 64-bit
 * integers (Boolean as 0 or 1, Date as a Julian day, DateTime as milliseconds since the epoch).
 * Loading runs reserve, then appendRaw for each row, then finishLoad; setValue edits a row in
 * place. Reads rebuild QVariants, FilterValues or text from the stored form, and rankRows turns
 * the column into dense integer ranks for sorting.
 */
#include "db/columnstore.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

QVariant ColumnStore::typedNull(FieldKind kind)
{
    // The table is indexed by int(kind), so its order must follow the FieldKind enumerators; the
    // result is null but still typed.
    static const QMetaType::Type types[] = {QMetaType::LongLong, QMetaType::Double, QMetaType::Bool,
                                            QMetaType::QString,  QMetaType::QDate,  QMetaType::QDateTime};
    return QVariant(QMetaType(types[int(kind)]));
}

void ColumnStore::reserve(size_t rows)
{
    m_nulls.reserve(rows);
    // Only the vector the kind uses is reserved; Integer, Boolean, Date and DateTime share m_ints.
    if (m_kind == FieldKind::Number)
        m_numbers.reserve(rows);
    else if (m_kind == FieldKind::Text)
        m_textIds.reserve(rows);
    else
        m_ints.reserve(rows);
}

quint32 ColumnStore::intern(const QString& text)
{
    if (m_dedupe) {
        // The hash stores id + 1, so a new slot's default 0 means the text has not been seen yet.
        quint32& slot = m_poolIndex[text];
        if (slot != 0)
            return slot - 1;
        m_pool.push_back(text);
        slot = quint32(m_pool.size());
        // Deduplication stops when the pool reaches dedupeSample texts before 2 × dedupeSample
        // rows are stored, so most texts so far are new; the hash is then freed and later texts go
        // through the run check below.
        if (m_pool.size() == dedupeSample && m_textIds.size() < 2 * dedupeSample) {
            m_dedupe = false;
            m_poolIndex = {};
        }
        return quint32(m_pool.size() - 1);
    }
    // Without the hash, a run of equal texts (rows read in the order of that column) still shares.
    if (!m_textIds.empty() && m_pool[m_textIds.back()] == text)
        return m_textIds.back();
    m_pool.push_back(text);
    return quint32(m_pool.size() - 1);
}

void ColumnStore::finishLoad()
{
    // After loading no hash is kept, so later appends share an id only with an equal text in the
    // row before.
    m_poolIndex = {};
    m_dedupe = false;
}

void ColumnStore::appendNull()
{
    m_nulls.push_back(true);
    if (m_kind == FieldKind::Number)
        m_numbers.push_back(0);
    else if (m_kind == FieldKind::Text)
        m_textIds.push_back(0);
    else
        m_ints.push_back(0);
    if (m_kind == FieldKind::Text && m_pool.empty())
        m_pool.emplace_back(); // id 0 must exist for null cells
}

template <typename T> T ColumnStore::readAs(const QVariant& raw, T (QVariant::*convert)(bool*) const)
{
    // A QVariant already holding T is read in place; otherwise it is converted, and a failed
    // conversion yields 0 because no ok flag is asked for.
    if (raw.metaType() == QMetaType::fromType<T>())
        return *static_cast<const T*>(raw.constData());
    return (raw.*convert)(nullptr);
}

// The common kinds skip the QVariant round trip of fieldtext::normalise, and a value that already has
// the stored type is read in place, which matters when 100,000 rows are read.
void ColumnStore::appendRaw(const QVariant& raw)
{
    if (raw.isNull()) { // also true for an invalid QVariant
        appendNull();
        return;
    }
    switch (m_kind) {
    case FieldKind::Integer:
        m_ints.push_back(readAs<qlonglong>(raw, &QVariant::toLongLong));
        break;
    case FieldKind::Number:
        m_numbers.push_back(readAs<double>(raw, &QVariant::toDouble));
        break;
    case FieldKind::Text:
        if (raw.metaType() == QMetaType::fromType<QString>())
            m_textIds.push_back(intern(*static_cast<const QString*>(raw.constData())));
        else
            m_textIds.push_back(intern(raw.toString()));
        break;
    default:
        // Boolean, Date and DateTime: a null row is appended first so that setValue, which only
        // overwrites an existing row, can store the normalised value and clear the flag.
        appendNull();
        setValue(size() - 1, fieldtext::normalise(raw, m_kind));
        return;
    }
    m_nulls.push_back(false);
}

void ColumnStore::setValue(size_t row, const QVariant& value)
{
    const bool isNull = value.isNull() || !value.isValid();
    m_nulls[row] = isNull;
    // A null keeps whatever the value slot held; every reader checks the flag first.
    if (isNull)
        return;
    switch (m_kind) {
    case FieldKind::Integer:
        m_ints[row] = value.toLongLong();
        break;
    case FieldKind::Boolean:
        m_ints[row] = value.toBool() ? 1 : 0;
        break;
    case FieldKind::Number:
        m_numbers[row] = value.toDouble();
        break;
    case FieldKind::Date:
        m_ints[row] = value.toDate().toJulianDay();
        break;
    case FieldKind::DateTime:
        m_ints[row] = value.toDateTime().toMSecsSinceEpoch();
        break;
    case FieldKind::Text:
        // Edits just add to the pool: a few stale entries cost less than keeping a hash of every
        // distinct text alive for the dataset's lifetime.
        m_textIds[row] = quint32(m_pool.size());
        m_pool.push_back(value.toString());
        break;
    }
}

QVariant ColumnStore::value(size_t row) const
{
    if (m_nulls[row])
        return typedNull(m_kind);
    switch (m_kind) {
    case FieldKind::Integer:
        return QVariant(m_ints[row]);
    case FieldKind::Boolean:
        return QVariant(m_ints[row] != 0);
    case FieldKind::Number:
        return QVariant(m_numbers[row]);
    case FieldKind::Date:
        return QVariant(QDate::fromJulianDay(m_ints[row]));
    case FieldKind::DateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(m_ints[row]));
    case FieldKind::Text:
        return QVariant(m_pool[m_textIds[row]]);
    }
    return {};
}

FilterValue ColumnStore::filterValue(size_t row) const
{
    if (m_nulls[row])
        return FilterValue::null();
    switch (m_kind) {
    case FieldKind::Integer:
        return FilterValue::fromNumber(double(m_ints[row]));
    case FieldKind::Boolean:
        return FilterValue::fromBoolean(m_ints[row] != 0);
    case FieldKind::Number:
        return FilterValue::fromNumber(m_numbers[row]);
    case FieldKind::Date:
        return {FilterValue::Kind::Date, double(m_ints[row]), {}};
    case FieldKind::DateTime:
        return {FilterValue::Kind::DateTime, double(m_ints[row]), {}};
    case FieldKind::Text:
        return FilterValue::fromText(m_pool[m_textIds[row]]);
    }
    return FilterValue::null();
}

bool ColumnStore::numbers(const std::vector<uint32_t>& rows, std::vector<double>& values,
                          std::vector<char>& nulls) const
{
    // Only kinds stored as numbers are served, and the caller must handle false; a null row still
    // gets a value, which only the nulls output marks as meaningless.
    if (m_kind != FieldKind::Number && m_kind != FieldKind::Integer && m_kind != FieldKind::Boolean)
        return false;
    values.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        values[i] = m_kind == FieldKind::Number ? m_numbers[rows[i]] : double(m_ints[rows[i]]);
    this->nulls(rows, nulls);
    return true;
}

void ColumnStore::nulls(const std::vector<uint32_t>& rows, std::vector<char>& nulls) const
{
    nulls.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        nulls[i] = m_nulls[rows[i]];
}

QString ColumnStore::text(size_t row) const
{
    if (m_nulls[row])
        return {};
    if (m_kind == FieldKind::Text)
        return m_pool[m_textIds[row]];
    return fieldtext::toText(value(row), m_kind);
}

bool ColumnStore::equals(size_t row, const QVariant& value) const
{
    const bool valueNull = value.isNull() || !value.isValid();
    if (m_nulls[row] || valueNull)
        return m_nulls[row] && valueNull;
    switch (m_kind) {
    case FieldKind::Number:
        return m_numbers[row] == value.toDouble();
    case FieldKind::Text:
        return m_pool[m_textIds[row]] == value.toString();
    default:
        return this->value(row) == value;
    }
}

void ColumnStore::erase(size_t row)
{
    // Erasing shifts the later rows down; the text pool keeps the removed row's text, so the pool
    // size and the ranks stay valid.
    m_nulls.erase(m_nulls.begin() + qsizetype(row));
    if (m_kind == FieldKind::Number)
        m_numbers.erase(m_numbers.begin() + qsizetype(row));
    else if (m_kind == FieldKind::Text)
        m_textIds.erase(m_textIds.begin() + qsizetype(row));
    else
        m_ints.erase(m_ints.begin() + qsizetype(row));
}

// Sort keys are built once per distinct text, so that a sort compares two integers per pair of rows
// instead of two collation keys.
void ColumnStore::ensureTextRanks()
{
    // The pool only grows, so an unchanged size means no text was added since the ranks were
    // built; any new or edited text rebuilds them all.
    if (m_textRanks.size() == m_pool.size())
        return;
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    // Case-insensitive Russian collation: texts that differ only in case get equal keys and
    // therefore equal ranks.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_pool.size());
    for (const QString& text : m_pool)
        keys.push_back(collator.sortKey(text));
    std::vector<quint32> order(m_pool.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
    m_textRanks.assign(m_pool.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Ranks are dense: equal keys share one, so keys ordered а, А, б give 0, 0, 1.
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++rank;
        m_textRanks[order[i]] = rank;
    }
    m_highestTextRank = rank;
}

quint32 ColumnStore::rankRows(const std::vector<uint32_t>& rows, std::vector<quint32>& ranks)
{
    if (m_kind == FieldKind::Text) {
        ensureTextRanks();
        // ranks is indexed by row number, not by position in rows, so it must cover every row;
        // null rows get 0 and texts get their rank plus 1. The return value is the highest rank a
        // text could get across the whole pool.
        for (uint32_t row : rows)
            ranks[row] = m_nulls[row] ? 0 : m_textRanks[m_textIds[row]] + 1;
        return m_highestTextRank + 1;
    }
    // Other kinds: their values mapped onto unsigned integers of the same order, sorted once.
    std::vector<std::pair<quint64, uint32_t>> values;
    values.reserve(rows.size());
    for (uint32_t row : rows) {
        if (m_nulls[row])
            ranks[row] = 0;
        else
            values.emplace_back(orderedBits(row), row);
    }
    std::sort(values.begin(), values.end());
    quint32 rank = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Equal bits share a rank and ranks start at 1: values 5, 5, 9 rank as 1, 1, 2, and 2 is
        // returned; when every row is null, 0 is returned.
        if (i == 0 || values[i - 1].first != values[i].first)
            ++rank;
        ranks[values[i].second] = rank;
    }
    return rank;
}

quint64 ColumnStore::orderedBits(size_t row) const
{
    constexpr quint64 sign = quint64(1) << 63;
    if (m_kind != FieldKind::Number)
        return quint64(m_ints[row]) ^ sign;
    const double number = m_numbers[row];
    if (std::isnan(number))
        return ~quint64(0); // after every number, all alike
    // -0.0 and 0.0 are equal; a negative number's bits order the other way round.
    const quint64 bits = std::bit_cast<quint64>(number == 0 ? 0.0 : number);
    // Positive values get the sign bit set, so they sit above every negative; a negative's bits
    // are inverted, so a larger magnitude gives a smaller value: -2.0 maps to 0x3FFF…F, -1.0 to
    // 0x400F…F, and 1.0 to 0xBFF0…0.
    return (bits & sign) ? ~bits : bits | sign;
}
