#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

// Turns the program's T-SQL texts into SQLite's dialect for the embedded database.
//
// Token-aware: string literals, [bracketed] and "quoted" identifiers are never changed. It
//  - drops the schema prefix "dbo." wherever it stands;
//  - drops "TOP (100) PERCENT" (any other TOP is refused);
//  - reads number literals as SQL Server does (12, 2.5, 1e5, 2.5E-3, 0x10) and passes them on
//    unchanged, since SQLite reads them alike;
//  - separates a number glued to a keyword or name ("=12ORDER BY" becomes "=12 ORDER BY");
//  - recognises "exec name a,b" (and "execute") as a procedure call with number, text or NULL
//    arguments: a whole or hexadecimal number becomes a 64-bit integer, one with a decimal part or an
//    exponent a double.
// Anything it cannot take (an unterminated literal, an empty argument, an unsupported TOP, a number
// argument that does not fit 64 bits) throws DbError with a clear text.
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
