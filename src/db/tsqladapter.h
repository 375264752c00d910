#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

// Turns the program's T-SQL texts into SQLite's dialect for the embedded database.
//
// Token-aware: string literals, [bracketed] and "quoted" identifiers are never changed. It
//  - drops the schema prefix "dbo." wherever it stands;
//  - drops "TOP (100) PERCENT" (any other TOP is refused);
//  - separates a number glued to a keyword or name ("=12ORDER BY" becomes "=12 ORDER BY");
//  - recognises "exec name a,b" (and "execute") as a procedure call with integer, text or NULL
//    arguments.
// Anything it cannot take (an unterminated literal, an empty argument, an unsupported TOP) throws
// DbError with a text in the manner of the server's.
namespace tsql {

struct ProcedureCall
{
    QString name; // without schema
    QVariantList arguments;
};

// Recognises an "exec" text; returns nothing for any other statement.
std::optional<ProcedureCall> parseExec(const QString& text);

// Whether the text is an "exec" call (cheap test, no validation).
bool isExec(const QString& text);

// The SQLite text for a statement that is not an "exec".
QString toSqlite(const QString& text);

} // namespace tsql
