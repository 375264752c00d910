/*
 * Wraps QtSql calls so that any failure throws DbError with the database's message and the
 * statement text, and runs multi-statement schema scripts. prepare, exec, run and scalar build on
 * one another: run prepares, sets forward-only and binds positional values, and scalar reads the
 * first column of the first row. splitScript cuts a script at semicolons that are outside quotes
 * and comments, keeping a trigger definition whole until its closing END.
 */
#include "embedded/sqlrun.h"

#include "db/dberror.h"

#include <QRegularExpression>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace embedded::sql {

namespace {

// Uses the driver's own message and falls back to Qt's combined text only when the driver gives
// none.
[[noreturn]] void fail(const QSqlError& error, const QString& statement)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    throw DbError(text, statement);
}

bool isTriggerDefinition(const QString& statement)
{
    // Matches at the start of the text collected so far, TEMP or TEMPORARY allowed; static so it
    // is compiled once.
    static const QRegularExpression pattern(u"^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(statement).hasMatch();
}

bool endsWithEnd(const QString& statement)
{
    // True once the collected trigger text ends in the word END; before that, e.g. "CREATE TRIGGER
    // t ... BEGIN UPDATE x SET a = 1", a semicolon is kept in the body.
    static const QRegularExpression pattern(u"\\bEND\\s*$"_s, QRegularExpression::CaseInsensitiveOption);
    return pattern.match(statement).hasMatch();
}

} // namespace

QSqlQuery prepare(QSqlDatabase& db, const QString& text)
{
    QSqlQuery query(db);
    if (!query.prepare(text))
        fail(query.lastError(), text);
    return query;
}

// Binds by position from 0, so values must follow the order of the ? placeholders.
void exec(QSqlQuery& query, const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    if (!query.exec())
        fail(query.lastError(), query.lastQuery());
}

QSqlQuery run(QSqlDatabase& db, const QString& text, const QVariantList& values)
{
    QSqlQuery query = prepare(db, text);
    // Set before exec so the rows can be read only once and in order, without the driver keeping
    // them for scrolling back.
    query.setForwardOnly(true);
    exec(query, values);
    return query;
}

QVariant scalar(QSqlDatabase& db, const QString& text, const QVariantList& values)
{
    QSqlQuery query = run(db, text, values);
    // A query that returns no row gives a null QVariant.
    return query.next() ? query.value(0) : QVariant();
}

QStringList splitScript(const QString& script)
{
    QStringList statements;
    QString current;
    QChar quote; // the open quote character, or null outside quotes
    bool lineComment = false;
    bool blockComment = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < script.size() ? script[i + 1] : QChar();
        // Comment text is dropped from the statements, not copied.
        if (lineComment) {
            if (c == u'\n')
                lineComment = false;
            continue;
        }
        if (blockComment) {
            if (c == u'*' && next == u'/') {
                blockComment = false;
                ++i;
            }
            continue;
        }
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar(); // a doubled quote reopens at once on the next character
            continue;
        }
        // Reached only outside quotes, so "--" inside a string literal stays part of it.
        if (c == u'-' && next == u'-') {
            lineComment = true;
            continue;
        }
        if (c == u'/' && next == u'*') {
            blockComment = true;
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            current += c;
            continue;
        }
        // A bracketed identifier closes on "]", handled like a quote.
        if (c == u'[') {
            quote = u']';
            current += c;
            continue;
        }
        if (c == u';') {
            // Inside a trigger body the semicolons end the body's statements, not the definition.
            if (isTriggerDefinition(current) && !endsWithEnd(current)) {
                current += c;
                continue;
            }
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // A last statement without a closing semicolon is still kept.
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

void runScript(QSqlDatabase& db, const QString& script)
{
    // Statements run unprepared, one after another, and the first failure throws; earlier
    // statements are not undone here.
    for (const QString& statement : splitScript(script)) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            fail(query.lastError(), statement);
    }
}

} // namespace embedded::sql
