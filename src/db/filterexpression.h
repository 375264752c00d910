#pragma once

#include "db/fieldkind.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One value as a filter sees it: no QVariant, so that evaluating a condition over 100,000 rows
// allocates nothing for numbers, dates and shared texts.
struct FilterValue
{
    enum class Kind
    {
        Null,
        Boolean,
        Number,
        Text,
        Date,
        DateTime
    };
    Kind kind = Kind::Null;
    double number = 0; // Boolean (0/1), Number, Date (Julian day), DateTime (ms since the epoch)
    QString text;      // Text

    bool isNull() const { return kind == Kind::Null; }
    static FilterValue null() { return {}; }
    static FilterValue fromNumber(double v) { return {Kind::Number, v, {}}; }
    static FilterValue fromBoolean(bool v) { return {Kind::Boolean, v ? 1.0 : 0.0, {}}; }
    static FilterValue fromText(const QString& v) { return {Kind::Text, 0, v}; }
    // A typed value of a field (as fieldtext::normalise gives it); null stays null.
    static FilterValue fromVariant(const QVariant& value, FieldKind kind);
};

// The row a filter is evaluated on: typed field values by field index.
class FilterRow
{
public:
    virtual ~FilterRow() = default;
    virtual FilterValue value(int field) const = 0;
};

// The rows of a table as a filter reads many of them at once: by column, rows addressed by index.
class FilterColumns
{
public:
    virtual ~FilterColumns() = default;
    virtual FilterValue value(size_t row, int field) const = 0;
    // The field's values at the rows as plain numbers (integers, numbers, Booleans), nulls flagged;
    // false when the field holds another kind.
    virtual bool numbers(int field, const std::vector<uint32_t>& rows, std::vector<double>& values,
                         std::vector<char>& nulls) const = 0;
    // Whether the field is null at the rows, for any kind.
    virtual void nulls(int field, const std::vector<uint32_t>& rows, std::vector<char>& nulls) const = 0;
};

// A local filter condition, parsed once into an evaluator over field indices.
//
// Grammar (keywords case-insensitive):
//   condition   := or
//   or          := and { OR and }
//   and         := not { AND not }
//   not         := NOT not | comparison
//   comparison  := sum [ (= | <> | != | < | > | <= | >=) sum
//                      | IS [NOT] NULL
//                      | [NOT] LIKE 'pattern' ]
//   sum         := product { (+ | -) product }
//   product     := unary { (* | /) unary }
//   unary       := - unary | + unary | primary
//   primary     := number | 'text' ('' inside for one apostrophe) | NULL | TRUE | FALSE
//                | field | [field name with blanks] | ( condition )
// Fields are identifiers of letters (Cyrillic included), digits and "_", or any text in brackets.
//
// Semantics follow SQL: a comparison or an arithmetic with a null operand gives null, and a row
// passes only when the whole condition is true; IS NULL / IS NOT NULL test emptiness. Texts compare
// case-insensitively. A text compared with a number or a date is read as one (dd.MM.yyyy for dates).
// LIKE matches the whole text, case-insensitively: "%" and "*" stand for any run of characters,
// "_" for exactly one; a non-text value is matched by its field text.
//
// Date arithmetic that leaves 0001-01-01 … 9999-12-31 gives null.
//
// A text that does not parse, or names an unknown field, throws DbError naming the position or the
// field; so does a number literal too large for a double, and nesting of parentheses, NOT and signs
// deeper than 200 levels (the evaluator recurses once per level, so a deeper text would overflow the
// stack). Chains of "and", "or" and arithmetic signs may be of any length: they are held flat.
class FilterExpression
{
public:
    struct Node;
    // Resolves a field name to its index (-1 when unknown).
    using FieldResolver = std::function<int(const QString& name)>;

    static std::shared_ptr<FilterExpression> parse(const QString& text, const FieldResolver& resolveField);

    // The condition of a grid's filter row for one field: a plain text keeps the rows whose field
    // text contains it (case-insensitively); a leading =, <>, !=, <, >, <= or >= compares the typed
    // value (numbers numerically, dates as dd.MM.yyyy) with the rest of the text. Throws DbError for
    // a value that is not valid for the field's kind.
    static std::shared_ptr<FilterExpression> fieldCondition(int field, FieldKind kind,
                                                            const QString& condition);

    ~FilterExpression();
    FilterExpression(const FilterExpression&) = delete;
    FilterExpression& operator=(const FilterExpression&) = delete;

    bool matches(const FilterRow& row) const;
    // Keeps, in their order, the rows for which matches() would be true. The terms of an "and" narrow
    // the rows one after the other, and a comparison or an IS NULL test of plain numbers runs over the
    // whole column at once; anything else goes row by row.
    void select(const FilterColumns& columns, std::vector<uint32_t>& rows) const;
    QString text() const { return m_text; }

private:
    FilterExpression(const QString& text, std::unique_ptr<Node> root);
    QString m_text;
    std::unique_ptr<Node> m_root;
};

namespace filtertext {
// LIKE match of a whole text: "%" and "*" any run, "_" one character. The pattern must already be
// case-folded (QString::toCaseFolded); the text is folded character by character while matching.
bool like(QStringView text, QStringView pattern);
} // namespace filtertext
