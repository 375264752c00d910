/*
 * Converts the program's T-SQL texts for the embedded SQLite database by first splitting each text
 * into tokens (blank runs, comments, words, numbers, string literals, bracketed or quoted names,
 * single punctuation characters) and then working on that list. parseExec walks the significant
 * tokens of an exec call, keeps the procedure name without its schema and turns each literal
 * argument into a QVariant. toSqlite writes every token's text back out, leaving out only the
 * "dbo." prefix and TOP (100) PERCENT. isExec is a plain prefix test that never tokenizes.
 */
#include "db/tsqladapter.h"

#include "db/dberror.h"

#include <QList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tsql {

namespace {

// Space and Comment tokens are kept, not dropped, so that toSqlite can write the text back as it
// was; nextSignificant is what skips them.
enum class TokenType
{
    Space,
    Word,
    Number,
    String,
    QuotedName,
    Punct,
    Comment
};

// The text holds the exact source characters, quotes and brackets included, so joining every
// token's text gives back the input unchanged.
struct Token
{
    TokenType type;
    QString text;
};

// '@' and '#' start words, so "@x" and "#t" read as single words; a digit cannot start one, which
// is why "12ORDER" splits into a number and a word.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

// '$' may continue a word but never start one.
bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Where a number literal that starts at `start` ends, read as SQL Server reads it: 0x followed by hex
// digits; or digits, a decimal part and an exponent (1e5, 2.5E3, 1.5e-3). An "e" that is not followed
// by a digit (12END) ends the number, and the word after it stays a word.
qsizetype numberEnd(const QString& text, qsizetype start)
{
    const qsizetype n = text.size();
    qsizetype i = start;
    // A bare "0x" with no hex digits still ends here as a two-character number; numberArgument
    // refuses it later through its digits.size() > 2 check.
    if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        i += 2;
        while (i < n && isHexDigit(text[i]))
            ++i;
        return i;
    }
    while (i < n && isAsciiDigit(text[i]))
        ++i;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i]))
            ++i;
    }
    // Example: in "2.5E-3" j steps over '-', finds '3' and the number takes all six characters; in
    // "12END" the 'N' after 'E' is no digit, so i stays at 2 and the literal is "12".
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && isAsciiDigit(text[j])) {
            while (j < n && isAsciiDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

[[noreturn]] void syntaxError(const QString& near)
{
    throw DbError(u"Incorrect syntax near '%1'."_s.arg(near));
}

QList<Token> tokenize(const QString& text)
{
    QList<Token> tokens;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && text[i].isSpace())
                ++i;
            tokens.append({TokenType::Space, text.mid(start, i - start)});
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
            tokens.append({TokenType::Comment, text.mid(start, i - start)});
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(u"*/"_s, i + 2);
            if (end < 0)
                throw DbError(u"Missing end comment mark '*/'."_s);
            i = end + 2;
            tokens.append({TokenType::Comment, text.mid(start, i - start)});
        } else if (c == u'\'') {
            ++i;
            for (;;) {
                if (i >= n)
                    throw DbError(u"Unclosed quotation mark after the character string '%1'."_s.arg(
                        text.mid(start + 1)));
                if (text[i] == u'\'') {
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.append({TokenType::String, text.mid(start, i - start)});
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const qsizetype end = text.indexOf(close, i + 1);
            if (end < 0)
                syntaxError(text.mid(start, 20));
            i = end + 1;
            tokens.append({TokenType::QuotedName, text.mid(start, i - start)});
        } else if (isAsciiDigit(c)) {
            i = numberEnd(text, i);
            tokens.append({TokenType::Number, text.mid(start, i - start)});
        } else if (isWordStart(c)) {
            while (i < n && isWordPart(text[i]))
                ++i;
            tokens.append({TokenType::Word, text.mid(start, i - start)});
        } else {
            ++i;
            tokens.append({TokenType::Punct, QString(c)});
        }
    }
    return tokens;
}

bool isWord(const Token& t, const char* word)
{
    return t.type == TokenType::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, char16_t c)
{
    return t.type == TokenType::Punct && t.text.size() == 1 && t.text[0] == QChar(c);
}

// Index of the next token that is not blank or comment, from i on; tokens.size() when none.
qsizetype nextSignificant(const QList<Token>& tokens, qsizetype i)
{
    while (i < tokens.size() && (tokens[i].type == TokenType::Space || tokens[i].type == TokenType::Comment))
        ++i;
    return i;
}

// An exec argument's number literal (with its sign) as the value the procedure gets: a whole number
// as a 64-bit integer, a decimal or an exponent as a double. What does not fit is refused, never
// taken as 0.
QVariant numberArgument(const QString& literal)
{
    // The sign is cut off before parsing. For decimals it is put back before toLongLong, so
    // "-9223372036854775808" parses even though its positive half would not fit; for hex and
    // doubles the parsed value is negated afterwards.
    const bool negative = literal.startsWith(u'-');
    const QString digits = literal.mid(negative || literal.startsWith(u'+') ? 1 : 0);
    bool ok = false;
    QVariant value;
    if (digits.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        const qint64 number = digits.mid(2).toLongLong(&ok, 16);
        ok = ok && digits.size() > 2;
        value = negative ? -number : number;
    } else if (digits.contains(u'.') || digits.contains(u'e', Qt::CaseInsensitive)) {
        const double number = digits.toDouble(&ok);
        // An exponent too large for a double is refused here rather than passed on as infinity.
        ok = ok && std::isfinite(number);
        value = negative ? -number : number;
    } else {
        value = (negative ? u"-"_s + digits : digits).toLongLong(&ok);
    }
    if (!ok)
        throw DbError(u"Число %1 в вызове процедуры не помещается в 64-разрядное значение"_s.arg(literal));
    return value;
}

QString unquoteName(const Token& t)
{
    if (t.type == TokenType::QuotedName)
        return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

} // namespace

// Leading blanks are trimmed first. "exec" counts when it is the whole text or is followed by a
// space, tab, CR or LF; "execute" only when a space follows. "executeX" and "exec(" are not calls.
bool isExec(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1String("exec "), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("execute "), Qt::CaseInsensitive) ||
           trimmed.compare(QLatin1String("exec"), Qt::CaseInsensitive) == 0 ||
           trimmed.startsWith(QLatin1String("exec\t"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("exec\r"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("exec\n"), Qt::CaseInsensitive);
}

std::optional<ProcedureCall> parseExec(const QString& text)
{
    const QList<Token> tokens = tokenize(text);
    qsizetype i = nextSignificant(tokens, 0);
    // Comments and blanks in front of the keyword are skipped.
    if (i >= tokens.size() || !(isWord(tokens[i], "exec") || isWord(tokens[i], "execute")))
        return std::nullopt;

    // Procedure name, possibly with a schema: dbo.name or [dbo].[name].
    i = nextSignificant(tokens, i + 1);
    if (i >= tokens.size() || (tokens[i].type != TokenType::Word && tokens[i].type != TokenType::QuotedName))
        syntaxError(u"exec"_s);
    QString name = unquoteName(tokens[i]);
    // Only the last part of a dotted name is kept: "dbo.p" gives "p" and "[dbo].[my proc]" gives
    // "my proc". The dot and the parts must touch, because this loop reads raw tokens and not
    // significant ones.
    qsizetype j = i + 1;
    while (j + 1 < tokens.size() && isPunct(tokens[j], u'.') &&
           (tokens[j + 1].type == TokenType::Word || tokens[j + 1].type == TokenType::QuotedName)) {
        name = unquoteName(tokens[j + 1]);
        j += 2;
    }

    ProcedureCall call;
    call.name = name;
    i = nextSignificant(tokens, j);
    // "exec p" with nothing after the name is a call with an empty argument list.
    if (i >= tokens.size())
        return call;
    for (;;) {
        // One argument: [-]number, 'text', NULL.
        if (i >= tokens.size())
            syntaxError(u","_s);
        const Token& t = tokens[i];
        // A comma where an argument should stand (an empty argument) is refused.
        if (isPunct(t, u','))
            syntaxError(u","_s);
        // The sign may be separated from its number by blanks or comments: "- 5" becomes the
        // literal "-5".
        if (isPunct(t, u'-') || isPunct(t, u'+')) {
            const qsizetype k = nextSignificant(tokens, i + 1);
            if (k >= tokens.size() || tokens[k].type != TokenType::Number)
                syntaxError(t.text);
            call.arguments.append(numberArgument(t.text + tokens[k].text));
            i = k;
        } else if (t.type == TokenType::Number) {
            call.arguments.append(numberArgument(t.text));
        } else if (t.type == TokenType::String) {
            QString value = t.text.mid(1, t.text.size() - 2);
            value.replace(QLatin1String("''"), QLatin1String("'"));
            call.arguments.append(value);
        } else if (isWord(t, "NULL")) {
            call.arguments.append(QVariant());
        } else if (t.type == TokenType::Word && t.text.startsWith(u'N') && i + 1 < tokens.size() &&
                   tokens[i + 1].type == TokenType::String && t.text.size() == 1) {
            QString value = tokens[i + 1].text.mid(1, tokens[i + 1].text.size() - 2);
            value.replace(QLatin1String("''"), QLatin1String("'"));
            call.arguments.append(value);
            ++i;
        } else {
            syntaxError(t.text);
        }
        i = nextSignificant(tokens, i + 1);
        if (i >= tokens.size())
            break;
        // A single ";" is accepted only as the last significant token.
        if (isPunct(tokens[i], u';')) {
            if (nextSignificant(tokens, i + 1) < tokens.size())
                syntaxError(u";"_s);
            break;
        }
        // Arguments must be separated by commas; a comma with nothing significant after it is
        // refused.
        if (!isPunct(tokens[i], u','))
            syntaxError(tokens[i].text);
        i = nextSignificant(tokens, i + 1);
        if (i >= tokens.size())
            syntaxError(u","_s);
    }
    return call;
}

QString toSqlite(const QString& text)
{
    const QList<Token> tokens = tokenize(text);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // dbo.  -> nothing
        if ((isWord(t, "dbo") || (t.type == TokenType::QuotedName &&
                                  unquoteName(t).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)) &&
            i + 1 < tokens.size() && isPunct(tokens[i + 1], u'.')) {
            ++i;
            continue;
        }
        // TOP (100) PERCENT -> nothing
        if (isWord(t, "TOP")) {
            qsizetype k = nextSignificant(tokens, i + 1);
            const bool paren = k < tokens.size() && isPunct(tokens[k], u'(');
            if (paren)
                k = nextSignificant(tokens, k + 1);
            const bool hundred =
                k < tokens.size() && tokens[k].type == TokenType::Number && tokens[k].text == u"100";
            if (hundred) {
                k = nextSignificant(tokens, k + 1);
                if (paren && k < tokens.size() && isPunct(tokens[k], u')'))
                    k = nextSignificant(tokens, k + 1);
                else if (paren)
                    syntaxError(u"TOP"_s);
                if (k < tokens.size() && isWord(tokens[k], "PERCENT")) {
                    i = k;
                    // Swallow the blank after PERCENT so the text does not gain a double blank.
                    if (i + 1 < tokens.size() && tokens[i + 1].type == TokenType::Space)
                        ++i;
                    continue;
                }
            }
            throw DbError(u"The embedded database supports TOP only as TOP (100) PERCENT."_s);
        }
        // Example: "=12ORDER BY" tokenizes as "=", "12", "ORDER", " ", "BY" and comes out as "=12
        // ORDER BY".
        out += t.text;
        // 12ORDER -> 12 ORDER
        if (t.type == TokenType::Number && i + 1 < tokens.size() && tokens[i + 1].type == TokenType::Word)
            out += u' ';
    }
    return out;
}

} // namespace tsql
