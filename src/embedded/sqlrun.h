#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Running SQL on the embedded database from C++ (schema scripts, procedures, data generators).
// Every failure throws DbError with SQLite's own text and the statement.
namespace embedded::sql {

// Prepares a statement for repeated execution with bound values.
QSqlQuery prepare(QSqlDatabase& db, const QString& text);
// Binds the values in order and executes a prepared statement.
void exec(QSqlQuery& query, const QVariantList& values = {});
// Prepares, binds and executes once; the query is positioned before its first row.
QSqlQuery run(QSqlDatabase& db, const QString& text, const QVariantList& values = {});
// The first column of the first row, or a null value when there is no row.
QVariant scalar(QSqlDatabase& db, const QString& text, const QVariantList& values = {});

// Splits a script into statements at the semicolons that end them: not inside quotes or comments,
// and not inside the BEGIN … END body of a CREATE TRIGGER.
QStringList splitScript(const QString& script);
// Runs every statement of a script, in order.
void runScript(QSqlDatabase& db, const QString& script);

} // namespace embedded::sql
