/*
 * Splits an object's text into literal runs and bracketed expressions. parseTextExpression scans
 * for each '[' and the next ']' and keeps the text in between as a Literal. It hands the inside to
 * parseExpression, which tries Page#, then SUM, then a plain field.
 */
#include "report/textexpression.h"

#include "report/reporterror.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The source is a run without blanks, quotes, dots, brackets, parentheses or commas; the field is
// any non-empty text without a double quote. Blanks around the dot are allowed: ` lines . "Qty" `
// gives source lines and field Qty.
const QRegularExpression& fieldPattern()
{
    static const QRegularExpression pattern(uR"re(^\s*([^\s".<>()\[\],]+)\s*\.\s*"([^"]+)"\s*$)re"_s);
    return pattern;
}

// Case-insensitive, so "sum(" matches too. SUM(<lines."Total">,MasterData1) gives source lines,
// field Total and band MasterData1.
const QRegularExpression& sumPattern()
{
    static const QRegularExpression pattern(
        uR"re(^\s*SUM\s*\(\s*<\s*([^\s".<>()\[\],]+)\s*\.\s*"([^"]+)"\s*>\s*,\s*(\w+)\s*\)\s*$)re"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

TextSegment parseExpression(const QString& expression)
{
    TextSegment segment;
    // Trimmed and case-insensitive, so "[ page# ]" is a page number.
    if (expression.trimmed().compare(u"Page#"_s, Qt::CaseInsensitive) == 0) {
        segment.kind = TextSegment::Kind::PageNumber;
        return segment;
    }
    if (const auto match = sumPattern().match(expression); match.hasMatch()) {
        segment.kind = TextSegment::Kind::Sum;
        segment.source = match.captured(1);
        segment.field = match.captured(2);
        segment.band = match.captured(3);
        return segment;
    }
    if (const auto match = fieldPattern().match(expression); match.hasMatch()) {
        segment.kind = TextSegment::Kind::Field;
        segment.source = match.captured(1);
        segment.field = match.captured(2);
        return segment;
    }
    throw ReportError(u"непонятное выражение [%1]"_s.arg(expression));
}

} // namespace

// "No. [Page#] of" gives Literal "No. ", PageNumber and Literal " of". An empty text gives no
// segments, and a ']' with no '[' before it stays literal.
QList<TextSegment> parseTextExpression(const QString& text)
{
    QList<TextSegment> segments;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        const qsizetype literalEnd = open < 0 ? text.size() : open;
        if (literalEnd > pos)
            segments.append({TextSegment::Kind::Literal, text.mid(pos, literalEnd - pos), {}, {}, {}});
        if (open < 0)
            break;
        // The first ']' closes the expression, so a field name cannot contain ']'.
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            throw ReportError(u"нет закрывающей скобки ] после «%1»"_s.arg(text.mid(open)));
        segments.append(parseExpression(text.mid(open + 1, close - open - 1)));
        pos = close + 1;
    }
    return segments;
}
