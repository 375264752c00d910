#pragma once

#include "db/fieldkind.h"
#include "db/filterexpression.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One field's values for every row of a dataset, stored by kind so that a cell costs 4 or 8 bytes
// plus a null bit and never a heap block of its own.
//
// Storage: integers, Booleans (0/1), dates (Julian days) and date-times (ms since the epoch) share
// one 64-bit vector, numbers a double vector, texts a 32-bit index into a pool of strings. A null
// cell keeps a placeholder value and its null bit set; it reads back as a null of the kind's type
// (typedNull), so that a null is bound to a statement with its column's type.
//
// Text pool: while a column is loaded, a text that was seen before is held once (workshop, type,
// manufacturer repeat on every row). Interning costs a hash of every distinct text, so a column whose
// texts hardly repeat (designations) stops hashing: once 2,000 distinct texts arrived within the first
// 4,000 cells, and for good after finishLoad(), only a text equal to the previous row's shares its
// entry. setValue() always adds a pool entry; entries that no row uses any more are kept until the
// column is dropped.
//
// Ranks (rankRows): an order of the values in which 0 is null and higher ranks are greater values,
// equal values sharing a rank. Texts rank in Russian collation ignoring case (the order of a Russian
// dictionary: "Ёж" before "ель"); numbers numerically, -0.0 equal to 0.0 and NaN after every number.
// The ranks of the pooled texts are computed once and kept until the pool grows.
//
// Rows are addressed by their index; values given to setValue() and equals() must already be
// normalised to the kind (fieldtext::normalise). Not supported: more than 2^32 rows or pooled texts,
// removing pool entries, use from more than one thread.
class ColumnStore
{
public:
    explicit ColumnStore(FieldKind kind) : m_kind(kind) {}

    // A null that carries the kind's type (qint64, double, bool, QString, QDate, QDateTime).
    static QVariant typedNull(FieldKind kind);

    FieldKind kind() const { return m_kind; }
    size_t size() const { return m_nulls.size(); }
    void reserve(size_t rows);

    // Appends a value as a driver delivered it (an int, a text of digits, an ISO date text …); a null
    // or invalid QVariant appends a null.
    void appendRaw(const QVariant& raw);
    void appendNull();
    // Loading is over: the interning hash is dropped.
    void finishLoad();
    // How many texts the pool holds, shared and stale ones counted once per entry.
    size_t pooledTextCount() const { return m_pool.size(); }

    void setValue(size_t row, const QVariant& value);
    QVariant value(size_t row) const;
    // The field text (fieldtext::toText); empty for null.
    QString text(size_t row) const;
    FilterValue filterValue(size_t row) const;
    // FilterColumns::numbers and FilterColumns::nulls of this column.
    bool numbers(const std::vector<uint32_t>& rows, std::vector<double>& values,
                 std::vector<char>& nulls) const;
    void nulls(const std::vector<uint32_t>& rows, std::vector<char>& nulls) const;
    // Exact match, as a locate needs: texts case-sensitively, a null only with a null.
    bool equals(size_t row, const QVariant& value) const;
    void erase(size_t row);

    // Writes the rank of each given row's value to ranks[row] (ranks must be large enough to be indexed
    // by every row) and returns a bound that no rank written exceeds. Ranks are dense among numbers,
    // dates and the like; text ranks count every pooled text, so a subset of rows may leave gaps.
    quint32 rankRows(const std::vector<uint32_t>& rows, std::vector<quint32>& ranks);

private:
    quint32 intern(const QString& text);
    void ensureTextRanks();
    // The value as an unsigned integer that orders as the value does.
    quint64 orderedBits(size_t row) const;
    template <typename T> static T readAs(const QVariant& raw, T (QVariant::*convert)(bool*) const);

    static constexpr size_t dedupeSample = 2000;

    FieldKind m_kind;
    std::vector<qint64> m_ints;
    std::vector<double> m_numbers;
    std::vector<quint32> m_textIds;
    std::vector<QString> m_pool;
    // id + 1 of each pooled text; only kept while loading. Not a QHash: on this Qt its seeded string hash
    // made a lookup cost some 300 ns, as much as reading the cell.
    std::unordered_map<QString, quint32> m_poolIndex;
    bool m_dedupe = true;
    std::vector<bool> m_nulls;
    std::vector<quint32> m_textRanks; // collation rank per pool entry; stale when shorter than the pool
    quint32 m_highestTextRank = 0;
};
