/*
 * Checks the filter parser and evaluator end to end. Each case parses a text against the field
 * table below, builds a Row from positional values, and compares the match result, the DbError
 * message, or simply that nothing but DbError escapes. resolve maps a name to its index in fields,
 * and Row turns each index into a FilterValue of that field's kind, so every row list must follow
 * the order of fields. Further cases cover the nesting limit, very long flat chains, and the
 * single-field conditions that fieldCondition builds for grid columns.
 */
#include "db/dberror.h"
#include "db/filterexpression.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The shortage and search columns the program filters on, plus one of each remaining kind.
struct FieldDef
{
    // Matched by resolve without regard to case, so texts may spell it in any case.
    QString name;
    // Passed to FilterValue::fromVariant, so a QDate in the Date column compares as a date and an
    // int in the Integer column compares as a number.
    FieldKind kind;
};
// Order matters: a field's index here is its position in a Row's value list. For example, Код is
// index 6, so rows testing it start with six nulls.
const QList<FieldDef> fields = {
    {u"Расч_Ост"_s, FieldKind::Number},
    {u"Допустимый_Остаток"_s, FieldKind::Number},
    {u"Списано_за_Период"_s, FieldKind::Number},
    {u"Обозначение"_s, FieldKind::Text},
    {u"Цех_Изг"_s, FieldKind::Text},
    {u"Дата запроса"_s, FieldKind::Date},
    {u"Код"_s, FieldKind::Integer},
    {u"Флаг"_s, FieldKind::Boolean},
};

// Name resolver handed to FilterExpression::parse. It returns the field's index, or -1 for an
// unknown name, which the parse cases expect to surface as a DbError quoting that name.
int resolve(const QString& name)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// A row given as values in the order of `fields`; missing values are null.
struct Row final : FilterRow
{
    explicit Row(const QVariantList& v) : values(v) {}
    // Values past the end of the list read as null, so a short row leaves later fields unknown.
    // For example, {5.0} gives Расч_Ост 5 and every other field null.
    FilterValue value(int field) const override
    {
        return FilterValue::fromVariant(field < values.size() ? values[field] : QVariant(),
                                        fields[field].kind);
    }
    QVariantList values;
};

// Parses and evaluates in one step; a parse failure propagates as DbError, which the nesting test
// catches.
bool evaluate(const QString& text, const QVariantList& values)
{
    return FilterExpression::parse(text, resolve)->matches(Row(values));
}

// Pads rows with unknown values up to the field under test.
const QVariant null;

} // namespace

class tst_filterexpression : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shouldEvaluateConditions_data();
    void shouldEvaluateConditions();
    void shouldRejectTextsThatDoNotParse_data();
    void shouldRejectTextsThatDoNotParse();
    void shouldSurviveRandomTexts();
    void shouldRefuseNestingBeyondTheLimit_data();
    void shouldRefuseNestingBeyondTheLimit();
    void shouldEvaluateChainsOfAnyLength_data();
    void shouldEvaluateChainsOfAnyLength();
    void shouldBuildGridFieldConditions_data();
    void shouldBuildGridFieldConditions();
    void shouldRejectInvalidFieldConditionValues_data();
    void shouldRejectInvalidFieldConditionValues();
};

// Each row gives a filter text, the positional values and whether the row should match.
void tst_filterexpression::shouldEvaluateConditions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<bool>("expected");

    // The shortage condition itself; a null on either side makes the comparison unknown, and
    // unknown does not match.
    const QString below = u"(Расч_Ост - Допустимый_Остаток < 0)"_s;
    QTest::newRow("below_allowed") << below << QVariantList{5.0, 10.0} << true;
    QTest::newRow("not_below_allowed") << below << QVariantList{10.0, 5.0} << false;
    QTest::newRow("equal_is_not_below") << below << QVariantList{7.0, 7.0} << false;
    QTest::newRow("null_stock_is_unknown") << below << QVariantList{null, 5.0} << false;
    QTest::newRow("below_and_negative")
        << u"(Расч_Ост - Допустимый_Остаток < 0) and (Расч_Ост < 0)"_s << QVariantList{-3.0, 2.0} << true;
    // IS NOT NULL and IS NULL on the same field can never both hold, so this conjunction is false
    // whatever the values.
    QTest::newRow("moved_and_not_moved_never")
        << u"(Расч_Ост - Допустимый_Остаток < 0) and (Расч_Ост < 0) and (Списано_за_Период IS NOT NULL) and "
           u"(Списано_за_Период IS NULL)"_s
        << QVariantList{-3.0, 2.0, null} << false;
    QTest::newRow("is_null") << u"(Списано_за_Период IS NULL)"_s << QVariantList{1.0, 1.0, null} << true;
    // Zero is a value, not null, so IS NOT NULL holds.
    QTest::newRow("is_not_null_on_zero")
        << u"(Списано_за_Период IS NOT NULL)"_s << QVariantList{1.0, 1.0, 0.0} << true;
    // Surrounding and doubled spaces are tolerated, and LIKE ignores case, so 'xxABCyy' matches
    // '%abc%'.
    QTest::newRow("search_trailing_blank")
        << u"(Обозначение LIKE '%abc%') "_s << QVariantList{null, null, null, u"xxABCyy"_s} << true;
    QTest::newRow("search_both_boxes") << u"(Обозначение LIKE '%a%')  and  (Цех_Изг LIKE '%b%')"_s
                                       << QVariantList{null, null, null, u"A-1"_s, u"цех B"_s} << true;
    QTest::newRow("search_manufacturer_null")
        << u" (Цех_Изг LIKE '%b%')"_s << QVariantList{null, null, null, u"a"_s, null} << false;
    // An empty row makes Цех_Изг null; NOT of an unknown LIKE stays unknown and so does not match.
    QTest::newRow("not_like_null_is_unknown") << u"Цех_Изг NOT LIKE '%b%'"_s << QVariantList{} << false;
    QTest::newRow("like_cyrillic_any_case")
        << u"Обозначение like '%ФРЕЗА%'"_s << QVariantList{null, null, null, u"фреза 12"_s} << true;
    // '*' inside the pattern acts as a wildcard too, since 'Фреза 12' is expected to match
    // '%фр*12%'.
    QTest::newRow("like_star_inside")
        << u"Обозначение LIKE '%фр*12%'"_s << QVariantList{null, null, null, u"Фреза 12"_s} << true;
    // '_' stands for exactly one character, so 'abd' is one short and fails in the next case.
    QTest::newRow("like_underscore_one_char")
        << u"Обозначение LIKE 'ab_d'"_s << QVariantList{null, null, null, u"abcd"_s} << true;
    QTest::newRow("like_underscore_not_empty")
        << u"Обозначение LIKE 'ab_d'"_s << QVariantList{null, null, null, u"abd"_s} << false;
    // Without '%' the pattern must cover the whole text, so 'abcd' does not match 'abc'.
    QTest::newRow("like_whole_text") << u"Обозначение LIKE 'abc'"_s
                                     << QVariantList{null, null, null, u"abcd"_s} << false;
    // A number under LIKE is matched through its text, which here carries a decimal comma.
    QTest::newRow("like_number_by_text") << u"Расч_Ост LIKE '2,5'"_s << QVariantList{2.5} << true;
    // Multiplication binds tighter: 5 + 2 * 3 = 11.
    QTest::newRow("precedence") << u"Расч_Ост + 2 * 3 = 11"_s << QVariantList{5.0} << true;
    // Parentheses override precedence: (5 + 2) * 3 = 21.
    QTest::newRow("parentheses") << u"(Расч_Ост + 2) * 3 = 21"_s << QVariantList{5.0} << true;
    // Unary minus applies to a field and to a bracketed sum: -5 = -5 and -(5 - 6) = 1.
    QTest::newRow("unary_minus") << u"-Расч_Ост = -5 AND - (Расч_Ост - 6) = 1"_s << QVariantList{5.0} << true;
    QTest::newRow("decimal_literal") << u"Расч_Ост > 4.5"_s << QVariantList{5.0} << true;
    // Division by zero yields null, so the comparison is unknown and NOT of it still does not
    // match.
    QTest::newRow("division_by_zero_is_null") << u"NOT (Расч_Ост / 0 = 1)"_s << QVariantList{5.0} << false;
    // OR is true when one side is true even though the other compares a null field.
    QTest::newRow("or_true_with_null")
        << u"Списано_за_Период > 0 OR Расч_Ост = 5"_s << QVariantList{5.0} << true;
    QTest::newRow("not_of_null") << u"NOT (Списано_за_Период > 0)"_s << QVariantList{5.0} << false;
    // Keywords and field names are accepted in any case.
    QTest::newRow("keywords_any_case")
        << u"обозначение is not null AnD расч_ост <> 4"_s << QVariantList{5.0, null, null, u"x"_s} << true;
    // '!=' is accepted as a synonym of '<>'.
    QTest::newRow("not_equal_bang") << u"Код != 3"_s << QVariantList{null, null, null, null, null, null, 4}
                                    << true;
    // A doubled apostrophe stands for one apostrophe, and '=' on text ignores case, so 'O''Brien'
    // equals "o'brien".
    QTest::newRow("doubled_apostrophe")
        << u"Обозначение = 'O''Brien'"_s << QVariantList{null, null, null, u"o'brien"_s} << true;
    // Square brackets allow a name with a space; the day.month.year literal compares as a date.
    QTest::newRow("bracketed_date_field")
        << u"[Дата запроса] >= '01.02.2024'"_s
        << QVariantList{null, null, null, null, null, QDate(2024, 2, 5)} << true;
    QTest::newRow("date_before") << u"[Дата запроса] < '01.02.2024'"_s
                                 << QVariantList{null, null, null, null, null, QDate(2024, 1, 31)} << true;
    // A quoted literal is turned into a number when compared with the Integer field.
    QTest::newRow("integer_equals_text_number")
        << u"Код = '12'"_s << QVariantList{null, null, null, null, null, null, 12} << true;
    // Compared as numbers, 10 < 9 is false, although "10" sorts before "9" as text.
    QTest::newRow("numeric_not_text_order")
        << u"Код < 9"_s << QVariantList{null, null, null, null, null, null, 10} << false;
    QTest::newRow("boolean_literal") << u"Флаг = TRUE"_s
                                     << QVariantList{null, null, null, null, null, null, null, true} << true;
    // Dates beyond 9999-12-31 are unknown, as SQL Server refuses them; a day count too large for an
    // integer must not become some date.
    QTest::newRow("date_beyond_year_9999_is_null")
        << u"[Дата запроса] + 3000000 IS NULL"_s
        << QVariantList{null, null, null, null, null, QDate(2024, 2, 5)} << true;
    // LIKE '%' matches any non-null text, so false here shows that the sum became null rather than
    // some date.
    QTest::newRow("date_beyond_any_integer_is_unknown")
        << u"[Дата запроса] + 100000000000000000000 LIKE '%'"_s
        << QVariantList{null, null, null, null, null, QDate(2024, 2, 5)} << false;
    // 2024-02-05 plus 2913138 days lands exactly on 31.12.9999, the last date still kept as a
    // value.
    QTest::newRow("date_at_year_9999")
        << u"[Дата запроса] + 2913138 = '31.12.9999'"_s
        << QVariantList{null, null, null, null, null, QDate(2024, 2, 5)} << true;
}

// Compares the match result for each row of the table above.
void tst_filterexpression::shouldEvaluateConditions()
{
    QFETCH(QString, text);
    QFETCH(QVariantList, row);
    QFETCH(bool, expected);
    QCOMPARE(evaluate(text, row), expected);
}

void tst_filterexpression::shouldRejectTextsThatDoNotParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedInMessage");
    // A blank text is refused rather than taken as match-all.
    QTest::newRow("empty") << u"  "_s << u"пуст"_s;
    // Positions count characters from 1. This text is 13 characters long, so position 14 is just
    // past its end, where ')' was due.
    QTest::newRow("unclosed_paren") << u"(Расч_Ост < 0"_s << u"позиции 14: ожидается «)»"_s;
    QTest::newRow("unknown_field") << u"Неизвестное > 1"_s << u"«Неизвестное»"_s;
    QTest::newRow("unknown_bracketed_field") << u"[Нет такого] IS NULL"_s << u"«Нет такого»"_s;
    // LIKE needs a quoted text on its right, not a field.
    QTest::newRow("like_without_text") << u"Обозначение LIKE Цех_Изг"_s << u"LIKE"_s;
    QTest::newRow("dangling_and") << u"Расч_Ост < 0 and"_s << u"ожидается значение"_s;
    QTest::newRow("unclosed_quote") << u"Обозначение = 'abc"_s << u"кавычка"_s;
    QTest::newRow("is_without_null") << u"Расч_Ост IS 5"_s << u"IS"_s;
    // '#' is the tenth character: eight letters of the name, then a space.
    QTest::newRow("unknown_sign") << u"Расч_Ост # 3"_s << u"позиции 10"_s;
    QTest::newRow("unclosed_bracket") << u"[Расч_Ост < 0"_s << u"["_s;
    QTest::newRow("trailing_text") << u"Расч_Ост < 0 0"_s << u"лишний"_s;
    // A number running straight into letters is refused instead of being split into two tokens.
    QTest::newRow("number_glued_to_word") << u"12abc = 1"_s << u"число"_s;
    // A 1 followed by 400 zeros overflows a double; position 12 is where the number begins, after
    // "Расч_Ост > ".
    QTest::newRow("number_beyond_a_double")
        << u"Расч_Ост > 1"_s + QString(400, u'0') << u"позиции 12: число вне допустимого диапазона"_s;
}

// A text that parses fails the case; otherwise the DbError text must contain the expected
// fragment, and the full message is printed if it does not.
void tst_filterexpression::shouldRejectTextsThatDoNotParse()
{
    QFETCH(QString, text);
    QFETCH(QString, expectedInMessage);
    try {
        FilterExpression::parse(text, resolve);
        QFAIL("the text parsed");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains(expectedInMessage), qPrintable(error.text()));
    }
}

// Joins 1 to 11 random pieces, among them stray brackets and quotes and an unknown name, then
// parses and evaluates each text. Besides success only DbError is allowed, so any other exception
// or a crash fails the run.
void tst_filterexpression::shouldSurviveRandomTexts()
{
    const QStringList pieces = {u"("_s,           u")"_s,      u"Расч_Ост"_s, u"[Дата запроса]"_s,
                                u"Обозначение"_s, u"'a''b'"_s, u"'"_s,        u"12"_s,
                                u"3.5"_s,         u"-"_s,      u"+"_s,        u"*"_s,
                                u"/"_s,           u"<"_s,      u">="_s,       u"<>"_s,
                                u"="_s,           u"and"_s,    u"OR"_s,       u"not"_s,
                                u"is"_s,          u"null"_s,   u"like"_s,     u"'%x_'"_s,
                                u"["_s,           u"]"_s,      u" "_s,        u"Нет"_s};
    // A fixed seed gives the same 3000 texts on every run, so a failure can be reproduced.
    QRandomGenerator random(20240517);
    int parsed = 0;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        const int length = int(random.bounded(1, 12));
        for (int j = 0; j < length; ++j)
            text += pieces[random.bounded(pieces.size())] + u' ';
        try {
            const auto expression = FilterExpression::parse(text, resolve);
            // Evaluation also runs on each parsed text, over a row mixing numbers, a null, text
            // and a date.
            expression->matches(Row({5.0, 2.0, null, u"ab"_s, null, QDate(2024, 1, 1)}));
            ++parsed;
        } catch (const DbError&) {
        }
    }
    QVERIFY(parsed > 0); // the generator does produce valid texts, so both paths ran
}

// Texts nested deeper than the stack allows once overflowed it; now past 200 levels they are refused.
void tst_filterexpression::shouldRefuseNestingBeyondTheLimit_data()
{
    QTest::addColumn<QString>("opening"); // repeated `depth` times before "Код = 1"
    QTest::addColumn<QString>("closing"); // repeated as often after it
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("message"); // empty: accepted, and true for Код 1
    // The message quotes the first 100 characters of the text plus an ellipsis, and gives the
    // position where level 201 opens.
    const QString deep = u"Ошибка в условии фильтра «%1…» в позиции %2: вложенность больше 200 уровней"_s;
    // Exactly 200 levels are still accepted and must evaluate true.
    QTest::newRow("parentheses_at_the_limit") << u"("_s << u")"_s << 200 << QString();
    QTest::newRow("parentheses_one_past")
        << u"("_s << u")"_s << 201 << deep.arg(QString(100, u'('), u"201"_s);
    QTest::newRow("parentheses_by_thousands")
        << u"("_s << u")"_s << 12000 << deep.arg(QString(100, u'('), u"201"_s);
    // 100 copies of "not not " make 200 levels; an even count of NOT leaves the condition true.
    QTest::newRow("not_at_the_limit") << u"not not "_s << QString() << 100 << QString();
    QTest::newRow("not_by_thousands")
        << u"not "_s << QString() << 12000 << deep.arg(QString(u"not "_s).repeated(25), u"801"_s);
    // Unary signs count as levels, unlike binary sums, so 48000 of them are refused at the 201st.
    QTest::newRow("signs_by_thousands")
        << u"-"_s << QString() << 48000 << deep.arg(QString(100, u'-'), u"201"_s);
}

void tst_filterexpression::shouldRefuseNestingBeyondTheLimit()
{
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QFETCH(int, depth);
    QFETCH(QString, message);
    // Builds e.g. "(((Код = 1)))" for depth 3 with brackets, or the prefix alone when closing is
    // empty.
    const QString text = opening.repeated(depth) + u"Код = 1"_s + closing.repeated(depth);
    try {
        // An accepted text must be true for Код 1 and have no expected message; a refused one must
        // throw exactly that message.
        QVERIFY(evaluate(text, {null, null, null, null, null, null, 1}));
        QVERIFY2(message.isEmpty(), "accepted");
    } catch (const DbError& error) {
        QCOMPARE(error.text(), message);
    }
}

// Chains of "or", "and" and signs are held flat: their length costs no stack.
void tst_filterexpression::shouldEvaluateChainsOfAnyLength_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("joint");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("expected");
    QTest::newRow("or_last_true") << u"Код = 2"_s << u" or "_s << u"Код = 1"_s << true;
    QTest::newRow("and_last_false") << u"Код = 1"_s << u" and "_s << u"Код = 2"_s << false;
    // 199999 ones joined by " + ", then "1 = 200000", sum 200000 ones.
    QTest::newRow("sum") << u"1"_s << u" + "_s << u"1 = 200000"_s << true;
    // Subtraction must run left to right: with Код = 1, 1 minus 199998 further ones minus 1 gives
    // -199998.
    QTest::newRow("difference") << u"Код"_s << u" - "_s << u"1 = -199998"_s << true;
}

void tst_filterexpression::shouldEvaluateChainsOfAnyLength()
{
    QFETCH(QString, term);
    QFETCH(QString, joint);
    QFETCH(QString, last);
    QFETCH(bool, expected);
    // 199999 copies plus the last term make 200000 terms.
    QStringList terms(199999, term);
    terms.append(last);
    QCOMPARE(evaluate(terms.join(joint), {null, null, null, null, null, null, 1}), expected);
}

// Each row gives a column kind, the text typed in a grid's filter cell, the cell value and whether
// it should match.
void tst_filterexpression::shouldBuildGridFieldConditions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<bool>("expected");
    const auto text = int(FieldKind::Text), number = int(FieldKind::Number),
               integer = int(FieldKind::Integer), date = int(FieldKind::Date);
    QTest::newRow("text_contains_any_case") << text << u"abc"_s << QVariant(u"xxABCx"_s) << true;
    QTest::newRow("text_contains_cyrillic") << text << u"фРез"_s << QVariant(u"Фреза"_s) << true;
    // Typed '%' is taken literally, so "a%c" does not occur in "abc".
    QTest::newRow("contains_takes_wildcards_literally") << text << u"a%c"_s << QVariant(u"abc"_s) << false;
    QTest::newRow("contains_null_cell") << text << u"abc"_s << QVariant() << false;
    // A number column is searched through its text, so 112 contains "12".
    QTest::newRow("integer_contains_digits") << integer << u"12"_s << QVariant(112) << true;
    // A leading '=' switches from "contains" to equality, still ignoring case.
    QTest::newRow("text_equals_any_case") << text << u"=abc"_s << QVariant(u"ABC"_s) << true;
    QTest::newRow("number_greater") << number << u">3"_s << QVariant(3.5) << true;
    // Compared as numbers, 10 > 9 holds.
    QTest::newRow("number_not_text_order") << number << u">9"_s << QVariant(10.0) << true;
    QTest::newRow("number_less_or_equal") << number << u"<= 3"_s << QVariant(3.0) << true;
    QTest::newRow("number_decimal_comma") << number << u"=2,5"_s << QVariant(2.5) << true;
    QTest::newRow("integer_not_equal") << integer << u"<>12"_s << QVariant(12) << false;
    QTest::newRow("integer_bang_equal") << integer << u"!=12"_s << QVariant(13) << true;
    QTest::newRow("date_from") << date << u">=01.02.2024"_s << QVariant(QDate(2024, 2, 1)) << true;
    QTest::newRow("date_before") << date << u"<01.02.2024"_s << QVariant(QDate(2024, 1, 31)) << true;
    QTest::newRow("date_not_before") << date << u"<01.02.2024"_s << QVariant(QDate(2024, 2, 1)) << false;
    // An operator alone tests for emptiness: "=" matches a null cell and "<>" matches a filled
    // one.
    QTest::newRow("equals_alone_is_empty") << number << u"="_s << QVariant() << true;
    QTest::newRow("not_equal_alone_is_filled") << number << u"<>"_s << QVariant(1.0) << true;
}

void tst_filterexpression::shouldBuildGridFieldConditions()
{
    QFETCH(int, kind);
    QFETCH(QString, condition);
    QFETCH(QVariant, cell);
    QFETCH(bool, expected);
    // Only field 2 carries the cell and every other index reads null, so the condition must be
    // built for field 2 to see it.
    struct OneCell final : FilterRow
    {
        FilterValue cell;
        FilterValue value(int field) const override { return field == 2 ? cell : FilterValue::null(); }
    } row;
    row.cell = FilterValue::fromVariant(cell, FieldKind(kind));
    QCOMPARE(FilterExpression::fieldCondition(2, FieldKind(kind), condition)->matches(row), expected);
}

void tst_filterexpression::shouldRejectInvalidFieldConditionValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("condition");
    QTest::newRow("integer_word") << int(FieldKind::Integer) << u">abc"_s;
    // Day 32 and month 13 make an impossible date.
    QTest::newRow("impossible_date") << int(FieldKind::Date) << u"=32.13.2024"_s;
    // Unlike "=" and "<>", "<" with no value has no meaning and is refused.
    QTest::newRow("less_than_nothing") << int(FieldKind::Number) << u"<"_s;
}

void tst_filterexpression::shouldRejectInvalidFieldConditionValues()
{
    QFETCH(int, kind);
    QFETCH(QString, condition);
    // The bad value is refused when the condition is built, before any row is evaluated.
    QVERIFY_THROWS_EXCEPTION(DbError, FilterExpression::fieldCondition(0, FieldKind(kind), condition));
}

QTEST_APPLESS_MAIN(tst_filterexpression)
#include "tst_filterexpression.moc"
