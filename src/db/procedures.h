#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows and return status of one stored-procedure call.
struct ProcedureResult
{
    QStringList columns;
    QList<QVariantList> rows;
    int returnValue = 0;
};

// The stored procedures of the embedded database. The data layer only knows this interface; the
// embedded database (src/embedded) implements it. The connection runs every call inside a savepoint
// of the open transaction, or in a transaction of its own that begins as a writer, so that a procedure
// that throws leaves nothing behind and one that reads before it writes waits for another copy's write
// lock instead of failing.
class EmbeddedProcedures
{
public:
    virtual ~EmbeddedProcedures() = default;

    // Whether a procedure of that name exists (the name without schema prefix, compared exactly).
    virtual bool has(const QString& name) const = 0;
    // Its declared parameters, in order, with their "@" prefix ("@Код_Цеха", "@КодИзготовителя").
    virtual QStringList parameters(const QString& name) const = 0;
    // Runs it. Throws DbError with a server-like text when it refuses.
    virtual ProcedureResult call(QSqlDatabase& db, const QString& name, const QVariantList& args) = 0;
};
