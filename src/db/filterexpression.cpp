/*
 * Parses a filter condition into a tree of nodes and evaluates it against rows with SQL-style
 * three-valued logic, where a null value means unknown. The Parser splits the whole text into
 * tokens in its constructor and then descends by precedence: or, and, not, comparison, sum,
 * product, unary sign, primary. It resolves field names through the caller's resolver and throws
 * DbError for any error. Each node answers per row through eval, and narrows a list of row indices
 * through select. Comparison, IsNull and Logical "and" override select; where every operand yields
 * plain numbers column by column, they skip per-row evaluation. fieldCondition builds a
 * single-field condition from a grid filter row's text, and filtertext::like matches LIKE
 * patterns.
 */
#include "db/filterexpression.h"

#include "db/dberror.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------
// Values

FilterValue FilterValue::fromVariant(const QVariant& value, FieldKind kind)
{
    // Both null and invalid variants become the Null kind, so every later step only has to check
    // one empty marker.
    if (value.isNull() || !value.isValid())
        return null();
    switch (kind) {
    case FieldKind::Integer:
        // Integers are held as doubles like every other number. A qint64 beyond 2^53 loses
        // precision in this conversion.
        return fromNumber(double(value.toLongLong()));
    case FieldKind::Number:
        return fromNumber(value.toDouble());
    case FieldKind::Boolean:
        return fromBoolean(value.toBool());
    case FieldKind::Text:
        return fromText(value.toString());
    case FieldKind::Date:
        // A date is kept as its Julian day number. normalise first turns the raw back-end value
        // into a QDate, so toDate sees the program's own representation.
        return {Kind::Date, double(fieldtext::normalise(value, kind).toDate().toJulianDay()), {}};
    case FieldKind::DateTime:
        return {
            Kind::DateTime, double(fieldtext::normalise(value, kind).toDateTime().toMSecsSinceEpoch()), {}};
    }
    return null();
}

namespace {

// Booleans carry their truth in the number field, so they take part in arithmetic and numeric
// comparison like numbers.
bool isNumeric(const FilterValue& v)
{
    return v.kind == FilterValue::Kind::Number || v.kind == FilterValue::Kind::Boolean;
}

// The text a value shows in a grid: what a "contains" condition and LIKE look at.
QString valueText(const FilterValue& v)
{
    switch (v.kind) {
    case FilterValue::Kind::Null:
        return {};
    case FilterValue::Kind::Text:
        return v.text;
    case FilterValue::Kind::Boolean:
        // The Boolean's number is turned back into a bool, so it shows as the field text does,
        // "True" or "False".
        return fieldtext::toText(QVariant(v.number != 0), FieldKind::Boolean);
    case FilterValue::Kind::Number:
        return fieldtext::toText(QVariant(v.number), FieldKind::Number);
    case FilterValue::Kind::Date:
        // The stored day number is cut to an integer and turned back into a QDate before it is
        // formatted.
        return fieldtext::toText(QVariant(QDate::fromJulianDay(qint64(v.number))), FieldKind::Date);
    case FilterValue::Kind::DateTime:
        return fieldtext::toText(QVariant(QDateTime::fromMSecsSinceEpoch(qint64(v.number))),
                                 FieldKind::DateTime);
    }
    return {};
}

// A day number becomes the milliseconds of that day's start in local time. This lets a Date be
// compared with a DateTime: a date equals a datetime that falls exactly at its midnight.
double dateAsMSecs(double julianDay)
{
    return double(QDate::fromJulianDay(qint64(julianDay)).startOfDay().toMSecsSinceEpoch());
}

// A text read as each kind it may stand for; literals compute this once, cell texts on demand.
struct TextReadings
{
    // Each reading is set only when the text parses as that kind and is not empty, so an empty
    // text has no reading at all.
    std::optional<double> number, date, dateTime;

    // The text is parsed three times, once per kind. fromText resets ok on each call, so a failure
    // in one parse does not affect the next.
    explicit TextReadings(const QString& text)
    {
        bool ok = false;
        QVariant v = fieldtext::fromText(text, FieldKind::Number, &ok);
        if (ok && !v.isNull())
            number = v.toDouble();
        v = fieldtext::fromText(text, FieldKind::Date, &ok);
        if (ok && !v.isNull())
            date = double(v.toDate().toJulianDay());
        v = fieldtext::fromText(text, FieldKind::DateTime, &ok);
        if (ok && !v.isNull())
            dateTime = double(v.toDateTime().toMSecsSinceEpoch());
    }
    // Boolean shares the number reading, because its value is held as a number. Text and Null have
    // no reading and so fall back to text comparison.
    std::optional<double> as(FilterValue::Kind kind) const
    {
        switch (kind) {
        case FilterValue::Kind::Number:
        case FilterValue::Kind::Boolean:
            return number;
        case FilterValue::Kind::Date:
            return date;
        case FilterValue::Kind::DateTime:
            return dateTime;
        default:
            return std::nullopt;
        }
    }
};

// When either side is NaN, both tests fail and the result is 0, so the values count as equal.
int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Three-way comparison of two non-null values; a text beside a number or a date is read as one
// when it can be, otherwise both compare as texts.
int compareValues(const FilterValue& a, const FilterValue& b, const TextReadings* aText,
                  const TextReadings* bText)
{
    using K = FilterValue::Kind;
    // Two texts compare case-insensitively, with no attempt to read them as numbers or dates.
    if (a.kind == K::Text && b.kind == K::Text)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    // For a text beside a non-text value, the text side is found, then its readings. A literal's
    // readings are computed once; a cell's text is parsed into the local `own` on every call.
    if (a.kind == K::Text || b.kind == K::Text) {
        const bool textFirst = a.kind == K::Text;
        const FilterValue& textValue = textFirst ? a : b;
        const FilterValue& other = textFirst ? b : a;
        std::optional<TextReadings> own;
        const TextReadings* readings = textFirst ? aText : bText;
        if (!readings)
            readings = &own.emplace(textValue.text);
        // The text is read as the other value's kind. For example, the text "10" against the
        // number 9 reads as 10, compares as 1, and keeps that sign because the text is first.
        if (const auto n = readings->as(other.kind)) {
            const int c = compareNumbers(*n, other.number);
            return textFirst ? c : -c;
        }
        // When the text cannot be read as the other kind, it is compared with the other value's
        // displayed text. The result is negated when the text was the right-hand operand.
        const int c = textValue.text.compare(valueText(other), Qt::CaseInsensitive);
        return textFirst ? c : -c;
    }
    // A Date beside a DateTime is lifted to its day's starting milliseconds, so both sides are on
    // the same scale.
    if (a.kind == K::Date && b.kind == K::DateTime)
        return compareNumbers(dateAsMSecs(a.number), b.number);
    if (a.kind == K::DateTime && b.kind == K::Date)
        return compareNumbers(a.number, dateAsMSecs(b.number));
    // Every other pair, such as Number against Boolean or two dates, compares the raw numbers.
    return compareNumbers(a.number, b.number);
}

FilterValue truthValue(bool v)
{
    return FilterValue::fromBoolean(v);
}

// Null when unknown, as in SQL's three-valued logic.
std::optional<bool> truthOf(const FilterValue& v)
{
    // An empty text is false and any other text is true. Numbers, Booleans and dates are true when
    // nonzero.
    switch (v.kind) {
    case FilterValue::Kind::Null:
        return std::nullopt;
    case FilterValue::Kind::Text:
        return !v.text.isEmpty();
    default:
        return v.number != 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Evaluator tree

namespace {

// One row of the columns, for the nodes that go row by row.
struct ColumnRow final : FilterRow
{
    // Holds a reference to the columns, so it lives only as long as one evaluation inside select.
    ColumnRow(const FilterColumns& c, size_t r) : columns(c), row(r) {}
    FilterValue value(int field) const override { return columns.value(row, field); }
    const FilterColumns& columns;
    size_t row;
};

// A node's values at many rows.
struct Numbers
{
    // The values and nulls vectors run in parallel, one entry per selected row. A value is
    // meaningless where its null flag is set.
    std::vector<double> values;
    std::vector<char> nulls;
};

// Keeps the rows whose flag is set, in their order.
void keepFlagged(std::vector<uint32_t>& rows, const std::vector<char>& keep)
{
    // Compacts in place and keeps the order. keep must be as long as rows. For rows {4,7,9} with
    // keep {1,0,1}, the steps write 4, then 7, then overwrite it with 9, giving {4,9}.
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[kept] = rows[i];
        kept += keep[i] != 0;
    }
    rows.resize(kept);
}

} // namespace

// Base of every evaluator node. A node owns its children through unique_ptr, so the whole tree is
// freed with its root.
struct FilterExpression::Node
{
    virtual ~Node() = default;
    virtual FilterValue eval(const FilterRow& row) const = 0;
    // Keeps the rows for which the node is true; by default one row at a time.
    virtual void select(const FilterColumns& columns, std::vector<uint32_t>& rows) const
    {
        // Per-row fallback: a row stays only when the node evaluates to true. Both false and null
        // (unknown) drop it.
        std::erase_if(rows, [&](uint32_t r) {
            const auto t = truthOf(eval(ColumnRow(columns, r)));
            return !(t && *t);
        });
    }
    // The node's values at the rows as plain numbers; false when they are not plain numbers.
    virtual bool numbers(const FilterColumns&, const std::vector<uint32_t>&, Numbers&) const { return false; }
    // The text readings of a literal, so that a comparison does not re-read it on every row.
    virtual const TextReadings* literalReadings() const { return nullptr; }
};

namespace {

using Node = FilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

struct Literal final : Node
{
    // Only a text literal gets readings, computed once here instead of on every row it is compared
    // against.
    explicit Literal(FilterValue v) : value(std::move(v))
    {
        if (value.kind == FilterValue::Kind::Text)
            readings.emplace(value.text);
    }
    FilterValue eval(const FilterRow&) const override { return value; }
    bool numbers(const FilterColumns&, const std::vector<uint32_t>& rows, Numbers& out) const override
    {
        // Texts and dates cannot be batched. A null literal can be, and yields all-null rows.
        if (!value.isNull() && !isNumeric(value))
            return false;
        out.values.assign(rows.size(), value.number);
        out.nulls.assign(rows.size(), value.isNull());
        return true;
    }
    const TextReadings* literalReadings() const override { return readings ? &*readings : nullptr; }
    FilterValue value;
    std::optional<TextReadings> readings;
};

struct FieldRef final : Node
{
    explicit FieldRef(int f) : field(f) {}
    FilterValue eval(const FilterRow& row) const override { return row.value(field); }
    bool numbers(const FilterColumns& columns, const std::vector<uint32_t>& rows, Numbers& out) const override
    {
        // Whether a field can be batched is up to the columns object.
        return columns.numbers(field, rows, out.values, out.nulls);
    }
    int field;
};

struct Negate final : Node
{
    explicit Negate(NodePtr c) : child(std::move(c)) {}
    FilterValue eval(const FilterRow& row) const override
    {
        FilterValue v = child->eval(row);
        // A text is negated only when it reads as a number. Any other text, like any date, gives
        // null.
        if (v.kind == FilterValue::Kind::Text) {
            const TextReadings r(v.text);
            return r.number ? FilterValue::fromNumber(-*r.number) : FilterValue::null();
        }
        if (!isNumeric(v))
            return FilterValue::null();
        return FilterValue::fromNumber(-v.number);
    }
    bool numbers(const FilterColumns& columns, const std::vector<uint32_t>& rows, Numbers& out) const override
    {
        // Negation changes only the values; the null flags pass through unchanged.
        if (!child->numbers(columns, rows, out))
            return false;
        for (double& x : out.values)
            x = -x;
        return true;
    }
    NodePtr child;
};

// A chain of one arithmetic level, "a - b + c", evaluated left to right. Held flat, so that a long
// chain costs neither parser nor evaluator a stack frame per term.
struct Arithmetic final : Node
{
    explicit Arithmetic(NodePtr f) : first(std::move(f)) {}

    // Numbers and Booleans give their number, and a text gives its number reading. Dates and null
    // give nothing.
    static std::optional<double> numberOf(const FilterValue& v)
    {
        if (isNumeric(v))
            return v.number;
        if (v.kind == FilterValue::Kind::Text)
            return TextReadings(v.text).number;
        return std::nullopt;
    }

    // A date as SQL Server's dates go, 0001-01-01 to 9999-12-31; beyond, date arithmetic gives null,
    // as it would give an overflow error there, and no day number too large for an integer arises.
    static FilterValue date(double day)
    {
        // The bounds are computed once. The negated range test also sends NaN to null.
        static const double firstDay = double(QDate(1, 1, 1).toJulianDay());
        static const double lastDay = double(QDate(9999, 12, 31).toJulianDay());
        if (!(day >= firstDay && day <= lastDay))
            return FilterValue::null();
        return {FilterValue::Kind::Date, day, {}};
    }

    // For example, a date minus the date three days earlier gives the number 3. A number plus a
    // date gives null, because numberOf has no reading for a date on the right.
    static FilterValue apply(char op, const FilterValue& a, const FilterValue& b)
    {
        using K = FilterValue::Kind;
        // Date arithmetic in days: date ± n is a date, date - date a number of days.
        if (a.kind == K::Date && b.kind == K::Date && op == '-')
            return FilterValue::fromNumber(a.number - b.number);
        if (a.kind == K::Date && (op == '+' || op == '-')) {
            if (const auto n = numberOf(b))
                return date(op == '+' ? a.number + *n : a.number - *n);
            return FilterValue::null();
        }
        const auto x = numberOf(a);
        const auto y = numberOf(b);
        if (!x || !y)
            return FilterValue::null();
        switch (op) {
        case '+':
            return FilterValue::fromNumber(*x + *y);
        case '-':
            return FilterValue::fromNumber(*x - *y);
        case '*':
            return FilterValue::fromNumber(*x * *y);
        default:
            // Only '/' reaches the default, and division by zero gives null instead of infinity.
            return *y == 0 ? FilterValue::null() : FilterValue::fromNumber(*x / *y);
        }
    }

    FilterValue eval(const FilterRow& row) const override
    {
        FilterValue result = first->eval(row);
        for (const auto& [op, operand] : rest) {
            // Once the running result is null, it is returned without evaluating the remaining
            // operands.
            if (result.isNull())
                return result;
            const FilterValue b = operand->eval(row);
            if (b.isNull())
                return b;
            result = apply(op, result, b);
        }
        return result;
    }
    bool numbers(const FilterColumns& columns, const std::vector<uint32_t>& rows, Numbers& out) const override
    {
        // The batch path runs only when every operand yields plain numbers, so dates never reach
        // these steps. The result accumulates in out, term by term.
        if (!first->numbers(columns, rows, out))
            return false;
        Numbers operand;
        for (const auto& [op, node] : rest) {
            if (!node->numbers(columns, rows, operand))
                return false;
            for (size_t i = 0; i < rows.size(); ++i) {
                const double y = operand.values[i];
                double& x = out.values[i];
                switch (op) {
                case '+':
                    x += y;
                    break;
                case '-':
                    x -= y;
                    break;
                case '*':
                    x *= y;
                    break;
                default:
                    // Division by zero marks the row null through the operand's flags, matching
                    // the null that apply gives.
                    if (y == 0)
                        operand.nulls[i] = 1;
                    else
                        x /= y;
                }
                // Null flags accumulate, so a null in any operand leaves the row null, as in eval.
                out.nulls[i] |= operand.nulls[i];
            }
        }
        return true;
    }
    NodePtr first;
    std::vector<std::pair<char, NodePtr>> rest;
};

enum class CompareOp
{
    Equal,
    NotEqual,
    Less,
    Greater,
    LessOrEqual,
    GreaterOrEqual
};

// The comparison signs, two-character ones first, so that a match on a text's start takes "<=" and
// not "<".
constexpr std::pair<QStringView, CompareOp> comparisonSigns[] = {
    {u"<>", CompareOp::NotEqual},       {u"!=", CompareOp::NotEqual}, {u"<=", CompareOp::LessOrEqual},
    {u">=", CompareOp::GreaterOrEqual}, {u"=", CompareOp::Equal},     {u"<", CompareOp::Less},
    {u">", CompareOp::Greater}};

struct Comparison final : Node
{
    Comparison(CompareOp o, NodePtr l, NodePtr r) : op(o), left(std::move(l)), right(std::move(r)) {}
    // A null on either side makes the comparison unknown rather than false. The right side is not
    // evaluated when the left side is already null.
    FilterValue eval(const FilterRow& row) const override
    {
        const FilterValue a = left->eval(row);
        if (a.isNull())
            return a;
        const FilterValue b = right->eval(row);
        if (b.isNull())
            return b;
        // The literal readings are passed along, so a literal text is not parsed again for each
        // row.
        return truthValue(holds(compareValues(a, b, left->literalReadings(), right->literalReadings())));
    }
    void select(const FilterColumns& columns, std::vector<uint32_t>& rows) const override
    {
        // Both sides must yield plain numbers for the batch path. A row with a null on either side
        // is dropped, as the per-row path would drop it.
        Numbers a;
        Numbers b;
        if (!left->numbers(columns, rows, a) || !right->numbers(columns, rows, b))
            return Node::select(columns, rows);
        std::vector<char> keep(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            keep[i] = !a.nulls[i] && !b.nulls[i] && holds(compareNumbers(a.values[i], b.values[i]));
        keepFlagged(rows, keep);
    }
    // Turns a three-way result (negative, zero, positive) into the truth of this operator.
    bool holds(int c) const
    {
        switch (op) {
        case CompareOp::Equal:
            return c == 0;
        case CompareOp::NotEqual:
            return c != 0;
        case CompareOp::Less:
            return c < 0;
        case CompareOp::Greater:
            return c > 0;
        case CompareOp::LessOrEqual:
            return c <= 0;
        case CompareOp::GreaterOrEqual:
            return c >= 0;
        }
        return false;
    }
    CompareOp op;
    NodePtr left, right;
};

struct IsNull final : Node
{
    IsNull(NodePtr c, bool n) : child(std::move(c)), negated(n) {}
    FilterValue eval(const FilterRow& row) const override
    {
        // Never returns null: the test is whether the child is null, flipped for IS NOT NULL.
        return truthValue(child->eval(row).isNull() != negated);
    }
    void select(const FilterColumns& columns, std::vector<uint32_t>& rows) const override
    {
        std::vector<char> keep;
        // A bare field asks the columns for its null flags directly, which also works for fields
        // that cannot be batched as numbers. Any other child needs the numbers path.
        if (const auto* field = dynamic_cast<const FieldRef*>(child.get())) {
            columns.nulls(field->field, rows, keep);
        } else {
            Numbers values;
            if (!child->numbers(columns, rows, values))
                return Node::select(columns, rows);
            // A set null flag means the row is kept for IS NULL, and dropped once the flags are
            // flipped for IS NOT NULL.
            keep = std::move(values.nulls);
        }
        if (negated) {
            for (char& k : keep)
                k = !k;
        }
        keepFlagged(rows, keep);
    }
    NodePtr child;
    bool negated;
};

struct Like final : Node
{
    // The pattern is case-folded once here, because like expects a folded pattern.
    Like(NodePtr c, const QString& p, bool n) : child(std::move(c)), pattern(p.toCaseFolded()), negated(n) {}
    FilterValue eval(const FilterRow& row) const override
    {
        const FilterValue v = child->eval(row);
        if (v.isNull())
            return v;
        // Values that are not text are matched against their displayed text, so numbers and dates
        // can match a LIKE pattern.
        const bool matched = v.kind == FilterValue::Kind::Text ? filtertext::like(v.text, pattern)
                                                               : filtertext::like(valueText(v), pattern);
        return truthValue(matched != negated);
    }
    NodePtr child;
    QString pattern;
    bool negated;
};

// A grid filter row's plain text: the field text contains it.
struct Contains final : Node
{
    // The needle is the text as typed; case is ignored when it is matched.
    Contains(int f, const QString& n) : field(f), needle(n) {}
    FilterValue eval(const FilterRow& row) const override
    {
        const FilterValue v = row.value(field);
        if (v.isNull())
            return FilterValue::null();
        if (v.kind == FilterValue::Kind::Text)
            return truthValue(v.text.contains(needle, Qt::CaseInsensitive));
        // Numbers, Booleans and dates are searched in their displayed text, the same text the grid
        // shows.
        return truthValue(valueText(v).contains(needle, Qt::CaseInsensitive));
    }
    int field;
    QString needle;
};

struct Not final : Node
{
    explicit Not(NodePtr c) : child(std::move(c)) {}
    FilterValue eval(const FilterRow& row) const override
    {
        // NOT of null stays null, so NOT never turns an unknown row into a match.
        const auto t = truthOf(child->eval(row));
        return t ? truthValue(!*t) : FilterValue::null();
    }
    NodePtr child;
};

// "a and b and c" or "a or b or c", held flat like Arithmetic.
struct Logical final : Node
{
    explicit Logical(bool isAnd) : conjunction(isAnd) {}
    FilterValue eval(const FilterRow& row) const override
    {
        // Short cut: false and x is false, true or x is true, whatever x is (null included); otherwise
        // a null term makes the whole unknown.
        bool unknown = false;
        for (const NodePtr& term : terms) {
            const auto t = truthOf(term->eval(row));
            if (t && *t != conjunction)
                return truthValue(*t);
            unknown = unknown || !t;
        }
        return unknown ? FilterValue::null() : truthValue(conjunction);
    }
    void select(const FilterColumns& columns, std::vector<uint32_t>& rows) const override
    {
        // "or" has no batch path: a row must be dropped only when every term fails, so it is
        // evaluated per row.
        if (!conjunction)
            return Node::select(columns, rows);
        // A row passes an "and" only when every term is true, so each term narrows the rows in turn.
        for (const NodePtr& term : terms)
            term->select(columns, rows);
    }
    bool conjunction;
    std::vector<NodePtr> terms;
};

// ---------------------------------------------------------------------------------------------
// Tokens and parser

struct Token
{
    enum class Type
    {
        End,
        Number,
        Text,
        Identifier,
        Field,
        Operator,
        LeftParen,
        RightParen
    };
    // End marks the sentinel token that always closes the list.
    Type type = Type::End;
    QString text; // identifier, field name, text literal, operator
    // The number field is set only for Number tokens.
    double number = 0;
    int position = 0; // 1-based
};

class Parser
{
public:
    // How deep parentheses, NOT and signs may nest. Each level costs the parser and the evaluator a
    // few stack frames, so a text nested thousands deep would overflow the stack; filters that people
    // write nest a few levels.
    static constexpr int maxNesting = 200;

    // The whole text is tokenized at construction, so a lexical error throws DbError before any
    // parsing. The text and the resolver are held by reference and must outlive the Parser.
    Parser(const QString& text, const FilterExpression::FieldResolver& resolve)
        : m_text(text), m_resolve(resolve)
    {
        tokenize();
    }

    NodePtr parseAll()
    {
        // A text that is empty or only blank yields just the End token and is refused at position
        // 1.
        if (m_tokens.front().type == Token::Type::End)
            fail(1, u"условие пустое"_s);
        NodePtr root = parseOr();
        // Anything left after a complete expression is refused, for example a second comparison in
        // "a < b < c".
        if (current().type != Token::Type::End)
            fail(current().position, u"лишний текст «%1»"_s.arg(tokenText(current())));
        return root;
    }

private:
    // One level of nesting while it is parsed; refuses the level beyond maxNesting.
    class Nesting
    {
    public:
        Nesting(Parser& parser, int position) : m_parser(parser)
        {
            // The count rises before the check, so the level after maxNesting is the first one
            // refused. The destructor undoes the count when the level's parse returns.
            if (++m_parser.m_nesting > maxNesting)
                m_parser.fail(position, u"вложенность больше %1 уровней"_s.arg(maxNesting));
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    [[noreturn]] void fail(int position, const QString& what) const
    {
        // The message quotes the shortened text and the 1-based position.
        throw DbError(
            u"Ошибка в условии фильтра «%1» в позиции %2: %3"_s.arg(shownText()).arg(position).arg(what));
    }

    // The text as an error message quotes it: a very long one is cut, so that the message stays
    // readable.
    QString shownText() const
    {
        // Texts over 100 characters are cut to their first 100, with an ellipsis added.
        constexpr qsizetype shown = 100;
        return m_text.size() <= shown ? m_text : m_text.left(shown) + u"…"_s;
    }

    // Gives a token's text as it stands in the source for error messages; operators and
    // identifiers show their own text.
    QString tokenText(const Token& t) const
    {
        switch (t.type) {
        case Token::Type::End:
            return u"конец текста"_s;
        case Token::Type::Number:
            return QString::number(t.number);
        case Token::Type::Text:
            return u"'"_s + t.text + u"'"_s;
        case Token::Type::Field:
            return u"["_s + t.text + u"]"_s;
        case Token::Type::LeftParen:
            return u"("_s;
        case Token::Type::RightParen:
            return u")"_s;
        default:
            return t.text;
        }
    }

    void tokenize()
    {
        const int n = int(m_text.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.position = i + 1;
            // A number starts with a digit, or with a dot followed by a digit, so ".5" is a number
            // and a lone "." is not.
            if (c.isDigit() || (c == u'.' && i + 1 < n && m_text.at(i + 1).isDigit())) {
                int j = i;
                while (j < n && m_text.at(j).isDigit())
                    ++j;
                // The fraction is optional and may be empty: "1." reads as 1. There is no exponent
                // form.
                if (j < n && m_text.at(j) == u'.') {
                    ++j;
                    while (j < n && m_text.at(j).isDigit())
                        ++j;
                }
                // A letter or underscore directly after the digits refuses the number, so "12abc"
                // is an error rather than a number followed by a name.
                if (j < n && (m_text.at(j).isLetter() || m_text.at(j) == u'_'))
                    fail(j + 1, u"неверное число"_s);
                bool ok = false;
                t.type = Token::Type::Number;
                t.number = QStringView(m_text).mid(i, j - i).toDouble(&ok);
                // A digit string too long for a finite double is refused.
                if (!ok || !std::isfinite(t.number))
                    fail(t.position, u"число вне допустимого диапазона"_s);
                i = j;
            } else if (c == u'\'') {
                QString literal;
                int j = i + 1;
                for (;;) {
                    if (j >= n)
                        fail(t.position, u"не закрыта кавычка"_s);
                    if (m_text.at(j) == u'\'') {
                        // Two quotes inside a literal stand for one quote, so 'it''s' gives it's.
                        if (j + 1 < n && m_text.at(j + 1) == u'\'') {
                            literal += u'\'';
                            j += 2;
                            continue;
                        }
                        ++j;
                        break;
                    }
                    literal += m_text.at(j++);
                }
                t.type = Token::Type::Text;
                t.text = literal;
                i = j;
            } else if (c == u'[') {
                // A field name runs to the first closing bracket, so a bracketed name cannot
                // contain "]", though it may contain spaces and operators.
                const qsizetype close = m_text.indexOf(u']', i + 1);
                if (close < 0)
                    fail(t.position, u"не закрыта скобка ["_s);
                t.type = Token::Type::Field;
                t.text = m_text.mid(i + 1, close - i - 1);
                i = int(close) + 1;
            } else if (c.isLetter() || c == u'_') {
                int j = i;
                // An identifier runs over letters, digits and underscores. Whether it is a keyword
                // or a field is decided later, by the parser.
                while (j < n && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == u'_'))
                    ++j;
                t.type = Token::Type::Identifier;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else if (c == u'(' || c == u')') {
                t.type = c == u'(' ? Token::Type::LeftParen : Token::Type::RightParen;
                ++i;
            } else {
                // The two-character operators come first, so that "<=" is not split into "<" and
                // "=". A lone "!" matches nothing and is refused.
                static const QStringList operators = {u"<>"_s, u"!="_s, u"<="_s, u">="_s, u"="_s, u"<"_s,
                                                      u">"_s,  u"+"_s,  u"-"_s,  u"*"_s,  u"/"_s};
                const QStringView rest = QStringView(m_text).mid(i);
                auto op = std::find_if(operators.begin(), operators.end(),
                                       [&](const QString& o) { return rest.startsWith(o); });
                if (op == operators.end())
                    fail(t.position, u"непонятный знак «%1»"_s.arg(c));
                t.type = Token::Type::Operator;
                t.text = *op;
                i += int(op->size());
            }
            m_tokens.push_back(std::move(t));
        }
        Token end;
        end.position = n + 1;
        // The End sentinel sits one past the last character. Lookahead such as m_tokens[m_pos + 1]
        // after a token that is not End therefore stays in range.
        m_tokens.push_back(end);
    }

    const Token& current() const { return m_tokens[m_pos]; }
    const Token& take() { return m_tokens[m_pos++]; }
    bool isKeyword(const Token& t, QLatin1StringView word) const
    {
        return t.type == Token::Type::Identifier && t.text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool takeKeyword(QLatin1StringView word)
    {
        if (!isKeyword(current(), word))
            return false;
        ++m_pos;
        return true;
    }
    bool isOperator(const Token& t, QStringView op) const
    {
        return t.type == Token::Type::Operator && t.text == op;
    }

    // "and" binds tighter than "or": "a or b and c" parses as a or (b and c).
    NodePtr parseOr() { return parseLogical(&Parser::parseAnd, "or"_L1, false); }
    NodePtr parseAnd() { return parseLogical(&Parser::parseNot, "and"_L1, true); }

    // One level of "and" or "or": term { word term }, one node for the whole chain.
    NodePtr parseLogical(NodePtr (Parser::*term)(), QLatin1StringView word, bool conjunction)
    {
        // A single term is returned as it stands; a Logical node is made only for an actual chain.
        NodePtr first = (this->*term)();
        if (!isKeyword(current(), word))
            return first;
        auto chain = std::make_unique<Logical>(conjunction);
        chain->terms.push_back(std::move(first));
        while (takeKeyword(word))
            chain->terms.push_back((this->*term)());
        return chain;
    }

    NodePtr parseNot()
    {
        // NOT sits below comparison, so "not a = b" means not (a = b). Each NOT costs one nesting
        // level.
        if (isKeyword(current(), "not"_L1)) {
            const Nesting nesting(*this, take().position);
            return std::make_unique<Not>(parseNot());
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        NodePtr left = parseSum();
        const Token& t = current();
        // At most one comparison is taken per operand. Any further comparison sign is left for
        // parseAll to refuse as extra text.
        if (t.type == Token::Type::Operator) {
            for (const auto& [text, op] : comparisonSigns) {
                if (t.text == text) {
                    ++m_pos;
                    return std::make_unique<Comparison>(op, std::move(left), parseSum());
                }
            }
            return left;
        }
        // After IS, only NULL or NOT NULL is accepted.
        if (takeKeyword("is"_L1)) {
            const bool negated = takeKeyword("not"_L1);
            if (!takeKeyword("null"_L1))
                fail(current().position, u"после IS ожидается NULL или NOT NULL"_s);
            return std::make_unique<IsNull>(std::move(left), negated);
        }
        // NOT counts here only when LIKE follows it. Any other NOT is left in place for the
        // caller.
        const bool negated = isKeyword(t, "not"_L1) && isKeyword(m_tokens[m_pos + 1], "like"_L1);
        if (negated)
            ++m_pos;
        if (takeKeyword("like"_L1)) {
            const Token& pattern = current();
            // The pattern must be a quoted literal; a field or expression is refused as a pattern.
            if (pattern.type != Token::Type::Text)
                fail(pattern.position, u"после LIKE ожидается текст в кавычках"_s);
            ++m_pos;
            return std::make_unique<Like>(std::move(left), pattern.text, negated);
        }
        return left;
    }

    NodePtr parseSum() { return parseArithmetic(&Parser::parseProduct, u"+", u"-"); }
    NodePtr parseProduct() { return parseArithmetic(&Parser::parseUnary, u"*", u"/"); }

    // One left-associative level of arithmetic: operand { (first | second) operand }.
    NodePtr parseArithmetic(NodePtr (Parser::*operand)(), QStringView first, QStringView second)
    {
        // A chain node is made only when a sign follows the first operand. "a - b + c" becomes one
        // Arithmetic node with two pairs, evaluated left to right.
        const auto isSign = [&] { return isOperator(current(), first) || isOperator(current(), second); };
        NodePtr left = (this->*operand)();
        if (!isSign())
            return left;
        auto chain = std::make_unique<Arithmetic>(std::move(left));
        while (isSign()) {
            // Every arithmetic operator is one character, so its first character identifies it.
            const char op = char(take().text.at(0).unicode());
            chain->rest.emplace_back(op, (this->*operand)());
        }
        return chain;
    }

    NodePtr parseUnary()
    {
        // Each sign costs one nesting level. "+" only passes its operand through, and "--5"
        // becomes two nested Negate nodes.
        if (isOperator(current(), u"-") || isOperator(current(), u"+")) {
            const Token& sign = take();
            const Nesting nesting(*this, sign.position);
            NodePtr operand = parseUnary();
            if (sign.text == u"+")
                return operand;
            return std::make_unique<Negate>(std::move(operand));
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        // The token is taken before it is examined, so the error position below is that of the
        // offending token.
        const Token& t = take();
        switch (t.type) {
        case Token::Type::Number:
            return std::make_unique<Literal>(FilterValue::fromNumber(t.number));
        case Token::Type::Text:
            return std::make_unique<Literal>(FilterValue::fromText(t.text));
        case Token::Type::LeftParen: {
            const Nesting nesting(*this, t.position);
            NodePtr inner = parseOr();
            if (current().type != Token::Type::RightParen)
                fail(current().position, u"ожидается «)» вместо «%1»"_s.arg(tokenText(current())));
            ++m_pos;
            return inner;
        }
        case Token::Type::Identifier:
            // The words null, true and false are matched case-insensitively. A field with one of
            // these names must be written in brackets.
            if (isKeyword(t, "null"_L1))
                return std::make_unique<Literal>(FilterValue::null());
            if (isKeyword(t, "true"_L1) || isKeyword(t, "false"_L1))
                return std::make_unique<Literal>(FilterValue::fromBoolean(isKeyword(t, "true"_L1)));
            // Reserved words cannot stand as bare field names; in brackets they are field names.
            for (const auto word : {"and"_L1, "or"_L1, "not"_L1, "is"_L1, "like"_L1}) {
                if (isKeyword(t, word))
                    fail(t.position, u"ожидается значение вместо «%1»"_s.arg(t.text));
            }
            return field(t);
        case Token::Type::Field:
            return field(t);
        default:
            fail(t.position, u"ожидается значение вместо «%1»"_s.arg(tokenText(t)));
        }
    }

    // Bare identifiers and bracketed names both resolve through the caller's resolver, where a
    // negative index means the field is unknown.
    NodePtr field(const Token& t)
    {
        const int index = m_resolve(t.text);
        if (index < 0)
            throw DbError(
                u"Поле «%1» не найдено (условие фильтра «%2», позиция %3)"_s.arg(t.text, shownText())
                    .arg(t.position));
        return std::make_unique<FieldRef>(index);
    }

    const QString& m_text;
    const FilterExpression::FieldResolver& m_resolve;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_nesting = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------

FilterExpression::FilterExpression(const QString& text, std::unique_ptr<Node> root)
    : m_text(text), m_root(std::move(root))
{}

FilterExpression::~FilterExpression() = default;

std::shared_ptr<FilterExpression> FilterExpression::parse(const QString& text,
                                                          const FieldResolver& resolveField)
{
    Parser parser(text, resolveField);
    NodePtr root = parser.parseAll();
    // The parser is local, so the finished tree is the only thing the expression keeps from it.
    return std::shared_ptr<FilterExpression>(new FilterExpression(text, std::move(root)));
}

// A grid filter row's text: a leading comparison sign makes a comparison with a value parsed as
// the field's kind, and any other text makes a Contains search. For "> 5" on an Integer field, the
// table order rejects "<>", "!=", "<=" and ">=" before ">" matches, giving field > 5.
std::shared_ptr<FilterExpression> FilterExpression::fieldCondition(int field, FieldKind kind,
                                                                   const QString& condition)
{
    const QString trimmed = condition.trimmed();
    for (const auto& [text, op] : comparisonSigns) {
        if (!trimmed.startsWith(text))
            continue;
        const QString operand = trimmed.mid(text.size()).trimmed();
        NodePtr root;
        // Only "=" or "<>" may stand with nothing after it; for any other sign an empty operand is
        // refused below.
        if (operand.isEmpty() && (op == CompareOp::Equal || op == CompareOp::NotEqual)) {
            // "=" alone asks for empty cells, "<>" alone for filled ones.
            root = std::make_unique<IsNull>(std::make_unique<FieldRef>(field), op == CompareOp::NotEqual);
        } else {
            bool ok = false;
            const QVariant value = fieldtext::fromText(operand, kind, &ok);
            // Empty text parses as null even when ok is set, so a lone "<" is refused here.
            if (!ok || operand.isEmpty())
                throw DbError(u"Неверное значение «%1» в условии «%2»"_s.arg(operand, trimmed));
            root = std::make_unique<Comparison>(
                op, std::make_unique<FieldRef>(field),
                std::make_unique<Literal>(FilterValue::fromVariant(value, kind)));
        }
        return std::shared_ptr<FilterExpression>(new FilterExpression(trimmed, std::move(root)));
    }
    // Text without a leading sign becomes one Contains search for the whole trimmed text.
    return std::shared_ptr<FilterExpression>(
        new FilterExpression(trimmed, std::make_unique<Contains>(field, trimmed)));
}

bool FilterExpression::matches(const FilterRow& row) const
{
    // An unknown (null) result counts as no match, as in SQL's WHERE.
    const auto t = truthOf(m_root->eval(row));
    return t && *t;
}

void FilterExpression::select(const FilterColumns& columns, std::vector<uint32_t>& rows) const
{
    // rows is narrowed in place and keeps its order. Rows not in the list on entry are never
    // examined.
    m_root->select(columns, rows);
}

namespace filtertext {

// "%" and "*" match any run of characters, and "_" matches any single character. An empty pattern
// matches only an empty text.
bool like(QStringView text, QStringView pattern)
{
    // Greedy match with one backtrack point (the last wildcard run seen): linear in practice,
    // and never recursive, whatever the pattern. The pattern is expected case-folded.
    const auto isAnyRun = [](QChar c) { return c == u'%' || c == u'*'; };
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    const qsizetype n = text.size(), m = pattern.size();
    while (t < n) {
        // A wildcard records where to retry: the next pattern position, and the text position
        // where the run began.
        if (p < m && isAnyRun(pattern[p])) {
            star = p++;
            mark = t;
        } else if (p < m && (pattern[p] == u'_' || pattern[p] == text[t].toCaseFolded())) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Trailing wildcards match the empty rest of the text, so "ab%" matches "ab".
    while (p < m && isAnyRun(pattern[p]))
        ++p;
    return p == m;
}

} // namespace filtertext
