#pragma once

#include "db/fieldkind.h"
#include "db/procedures.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

// Rows that a query returned, with their columns' names and kinds.
struct QueryResult
{
    QStringList columns;
    QList<FieldKind> kinds;
    QList<QVariantList> rows; // values normalised to their kind (see fieldtext::normalise)
};

// One named parameter of a stored-procedure call.
struct ProcedureArgument
{
    QString name; // with "@": "@Код_Цеха"
    QVariant value;
};

// One database connection: SQL Server through Qt's ODBC driver, or the embedded SQLite file.
//
// Every text sent is recorded, exactly as the program composed it, in the statement log; on the
// embedded back end the T-SQL text is then adapted to SQLite (see tsqladapter.h) before it runs.
// Every failure is thrown as DbError with the server's text; nothing here shows a message.
// Not thread-safe: the program uses it from the user-interface thread only.
class Connection
{
public:
    enum class Backend
    {
        SqlServer,
        Embedded
    };

    // What openEmbedded does with the file it is given.
    enum class EmbeddedFile
    {
        // A missing file is created empty (building a new database file).
        CreateIfMissing,
        // The file must exist and hold the embedded database's schema, undamaged; otherwise the open is
        // refused and the file is left exactly as it was (a file that is not the program's is never
        // turned into a database of its own).
        MustExist
    };

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the embedded database file with write-ahead logging and a busy timeout of 10 s, so that
    // two copies of the program can share one file: a writer waits for the other's write lock instead
    // of failing. `procedures` may be null (then every "exec" fails). Throws DbError whose text names
    // the file when it cannot be opened or (MustExist) is missing, empty, not a database or damaged.
    static std::unique_ptr<Connection> openEmbedded(const QString& path,
                                                    std::shared_ptr<EmbeddedProcedures> procedures,
                                                    EmbeddedFile file = EmbeddedFile::CreateIfMissing);
    // Opens SQL Server through ODBC with a full connection string and ODBC connect options
    // (see odbcconnection.h). Throws DbError with the driver's text when it cannot connect.
    static std::unique_ptr<Connection> openOdbc(const QString& connectionString,
                                                const QString& connectOptions);

    Backend backend() const { return m_backend; }
    QSqlDatabase& database() { return m_db; }

    // Sends a command and reads nothing back ("update ...", "delete ...", "exec name a,b").
    void exec(const QString& text);
    // Runs a query and returns every row.
    QueryResult query(const QString& text);
    // Opens a forward-only query for a caller that reads the rows itself (the dataset's fast load).
    // The text is logged and adapted like any other. "exec" texts are not allowed here.
    QSqlQuery openQuery(const QString& text);
    // Runs a statement with bound values. Returns the rows it produced, if any.
    QueryResult execBound(const QString& text, const QVariantList& values);
    // Runs an UPDATE or DELETE with bound values (the datasets' write-back) and returns how many rows it
    // touched, 0 when its WHERE clause matched none. The text logged and sent is countedStatement()'s.
    // On the embedded database the count includes what triggers wrote, since a write through a view's
    // INSTEAD OF trigger counts no row of its own; a trigger that writes elsewhere may raise the count
    // above the rows matched, so only 0 is meaningful as "no such row".
    qint64 execCounted(const QString& statement, const QVariantList& values);
    // The batch that execCounted() sends for a statement. On SQL Server the statement's own count is
    // selected in the same batch (SET NOCOUNT ON; …; SELECT @@ROWCOUNT), because the count that ODBC
    // reports may be a trigger's; the embedded database runs the statement as it is.
    static QString countedStatement(Backend backend, const QString& statement);
    // Inserts one row into a table whose key the database assigns (an identity column on SQL Server,
    // an INTEGER PRIMARY KEY on the embedded database) and returns that key, or a null QVariant when
    // the database reports none. `columns` are plain names, quoted here; `values` are bound to them in
    // the same order; with no column the row takes its defaults. The statement is insertStatement()'s,
    // logged as composed.
    QVariant insertRow(const QString& table, const QString& keyField, const QStringList& columns,
                       const QVariantList& values);
    // The INSERT that insertRow() sends on a back end, with one "?" per column. On SQL Server it is one
    // batch that selects SCOPE_IDENTITY(), because an OUTPUT clause is refused on a table with enabled
    // triggers and @@IDENTITY could be a trigger's row; keyField is named only on the embedded database
    // (RETURNING).
    static QString insertStatement(Backend backend, const QString& table, const QString& keyField,
                                   const QStringList& columns);

    // A stored procedure with named parameters, its parameter list asked from the server first
    // (an unknown name is an error). Returns the rows, if any, and the "@RETURN_VALUE".
    ProcedureResult callProcedure(const QString& name, const QList<ProcedureArgument>& arguments);
    // The parameters the server declares for a procedure, with "@" ("@RETURN_VALUE" excluded).
    QStringList procedureParameters(const QString& name);

    // Explicit transactions. Nested calls are not supported; procedures run in savepoints inside.
    // The log shows "BEGIN TRANSACTION", "COMMIT" and "ROLLBACK". On the embedded database a transaction
    // begins as a writer (BEGIN IMMEDIATE): it waits for another connection's write lock up to the busy
    // timeout, where one begun as a reader would fail at its first write once the other has written.
    // A COMMIT that fails is rolled back, so the connection is never left inside the transaction, and
    // its error is thrown.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // How a column of that name and driver type is taken: the embedded database declares the kind of
    // every column it holds; SQL Server's types map directly.
    FieldKind kindOf(const QSqlField& field) const;
    // Re-reads the column kinds that the embedded database declares (after its schema was created).
    void reloadColumnKinds();
    // The column name as the program uses it: cut at the first NUL (some ODBC drivers deliver
    // non-ASCII names with garbage after a NUL).
    static QString cleanColumnName(const QString& name);

    // Quotes an identifier for generated statements: [name].
    static QString quoteIdentifier(const QString& name);

    // The statement log: every text sent, in order, as composed (before adaptation).
    const QStringList& statementLog() const { return m_log; }
    void clearStatementLog() { m_log.clear(); }

    // Text values put into composed statements: apostrophes doubled.
    static QString escapeText(const QString& text);

private:
    Connection(Backend backend, const QString& name);
    QString prepareText(const QString& text); // logs and adapts
    // Logs, adapts, prepares, binds and runs a statement; the query is left on its first result.
    QSqlQuery runBound(const QString& text, const QVariantList& values);
    // Runs an embedded procedure in a savepoint inside an open transaction, otherwise in a transaction
    // of its own begun as a writer (the procedures read before they write).
    ProcedureResult runEmbeddedProcedure(const QString& name, const QVariantList& args);
    enum class TransactionStep
    {
        Begin, // as a writer on the embedded database
        Commit,
        Rollback
    };
    // Takes a transaction step without logging it; the database's error text when it refuses.
    std::optional<QString> takeStep(TransactionStep step);
    // The first value of a batch's first result set, or null when it selected nothing.
    QVariant firstSelected(QSqlQuery& q, const QString& text) const;
    qint64 totalChanges();
    // An "exec name a,b" text on the embedded back end: logged, parsed and run; errors name the text.
    ProcedureResult runExecText(const QString& text);
    // Every row of an executed query, normalised to its columns' kinds.
    QueryResult readRows(QSqlQuery& q, const QString& text) const;
    [[noreturn]] void fail(const QString& driverText, const QString& statement) const;
    void loadColumnKinds();

    Backend m_backend;
    QString m_name;
    QSqlDatabase m_db;
    std::shared_ptr<EmbeddedProcedures> m_procedures;
    QStringList m_log;
    QHash<QString, FieldKind> m_columnKinds;
    bool m_inTransaction = false;
    int m_savepointCounter = 0;
};

// Runs a function inside a transaction on the connection: commits when it returns, rolls back and
// rethrows when it throws. When that rollback fails as well, the body's error is the one thrown: it is
// the one the user can act on.
template <typename F> void inTransaction(Connection& connection, F&& body)
{
    connection.beginTransaction();
    try {
        body();
    } catch (...) {
        try {
            connection.rollback();
        } catch (...) {
        }
        throw;
    }
    connection.commit();
}
