/*
 * Wraps one named QSqlDatabase for either an embedded SQLite file or SQL Server over ODBC, and
 * runs T-SQL text on it: translated to SQLite for the embedded backend, or passed through
 * unchanged for the server. For the embedded backend, "exec" texts and callProcedure() go to
 * in-memory procedures, which run inside their own transaction or a savepoint, and their rows can
 * be read back through a temporary table. Column kinds come from the file's _column_kinds table
 * when it has an entry for the name, otherwise from the driver's value type, and every fetched
 * value is normalised to its kind. Failures go through fail(), which logs and throws DbError with
 * the statement. Most statement texts are appended to m_log before they run.
 */
#include "db/connection.h"

#include "db/dberror.h"
#include "db/tsqladapter.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUrl>

using namespace Qt::StringLiterals;

// Used by fail() to warn about every failed statement before the exception is thrown.
Q_LOGGING_CATEGORY(lcDb, "deficit.db")

namespace {

// QSqlDatabase keeps connections in a process-wide registry by name, so each Connection takes the
// next counter value ("deficit-0", "deficit-1", …); the atomic add keeps names distinct across
// threads.
QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return u"deficit-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError& error)
{
    // The database's own text first; the driver's only when the database said nothing.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// Maps the kind names stored in _column_kinds; any other text, including an empty one, reads as
// Text rather than failing.
FieldKind kindFromName(const QString& kind)
{
    if (kind == u"integer")
        return FieldKind::Integer;
    if (kind == u"number")
        return FieldKind::Number;
    if (kind == u"boolean")
        return FieldKind::Boolean;
    if (kind == u"date")
        return FieldKind::Date;
    if (kind == u"datetime")
        return FieldKind::DateTime;
    return FieldKind::Text;
}

// Used when no kind is recorded for a column; every type not listed, such as strings and byte
// arrays, is treated as Text.
FieldKind kindFromMetaType(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Number;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    default:
        return FieldKind::Text;
    }
}

// SQLite keeps dates as ISO text and Booleans as integers; SQL Server takes the typed values.
QVariant bindableForSqlite(const QVariant& value)
{
    // A null is bound unchanged, keeping whatever type it carries.
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        // Written to the second with no zone, so milliseconds are dropped.
        return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

// SQLite's URI for a file that must exist: mode=rw opens it but never creates it. The path is
// percent-encoded; a drive letter or a network path ("//server/share") keeps its form after "file://".
QString existingFileUri(const QString& path)
{
    const QString absolute = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/:"));
    return u"file://"_s + (absolute.startsWith(u'/') ? QString() : u"/"_s) + encoded + u"?mode=rw"_s;
}

// Refuses a file that is not the embedded database, before anything is written to it: the reads here
// change nothing, so a refused file stays exactly as it was.
void probeExistingFile(QSqlDatabase& db, const QString& path)
{
    // The _column_kinds table marks a file as this program's database; a file that is not SQLite
    // at all fails at this exec.
    QSqlQuery q(db);
    if (!q.exec(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '_column_kinds'"_s) ||
        !q.next())
        throw DbError(u"Файл базы данных «%1» повреждён или не является базой данных: %2"_s.arg(
            path, errorText(q.lastError())));
    // A readable SQLite file without the table, an empty file included, counts as foreign.
    if (q.value(0).toInt() == 0)
        throw DbError(u"Файл базы данных «%1» пуст или не является базой данных"_s.arg(path));
    // A damaged page elsewhere would otherwise surface later, in the middle of some window's work.
    QString problem;
    // quick_check(1) stops at the first problem found and returns the single row "ok" when none is
    // found.
    if (!q.exec(u"PRAGMA quick_check(1)"_s))
        problem = errorText(q.lastError());
    else if (!q.next())
        problem = errorText(q.lastError());
    else if (q.value(0).toString() != u"ok")
        problem = q.value(0).toString();
    if (!problem.isEmpty())
        throw DbError(u"Файл базы данных «%1» повреждён: %2"_s.arg(path, problem));
}

// Only an unbracketed "dbo." prefix is removed, then one enclosing pair of brackets:
// "DBO.[Orders]" gives "Orders".
QString withoutSchema(const QString& name)
{
    QString result = name.trimmed();
    if (result.startsWith(u"dbo."_s, Qt::CaseInsensitive))
        result = result.mid(4);
    if (result.startsWith(u'[') && result.endsWith(u']'))
        result = result.mid(1, result.size() - 2);
    return result;
}

} // namespace

// Only records the backend and registry name; the open functions add and configure m_db.
Connection::Connection(Backend backend, const QString& name) : m_backend(backend), m_name(name) {}

// m_db is closed and replaced by an empty handle before removeDatabase(), because Qt cannot
// cleanly remove a connection while a QSqlDatabase still refers to it.
Connection::~Connection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Connection> Connection::openEmbedded(const QString& path,
                                                     std::shared_ptr<EmbeddedProcedures> procedures,
                                                     EmbeddedFile file)
{
    // The existence check comes first so a missing file gets its own message; the mode=rw URI also
    // keeps SQLite from creating it.
    const bool mustExist = file == EmbeddedFile::MustExist;
    if (mustExist && !QFileInfo::exists(path))
        throw DbError(u"Файл базы данных «%1» не найден"_s.arg(path));
    // Held in a unique_ptr from here on, so any throw below destroys the Connection and
    // unregisters its database.
    std::unique_ptr<Connection> c(new Connection(Backend::Embedded, uniqueConnectionName()));
    c->m_procedures = std::move(procedures);
    c->m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, c->m_name);
    // Only a file that must exist is opened by URI; otherwise the plain path is used, which SQLite
    // creates when missing.
    c->m_db.setDatabaseName(mustExist ? existingFileUri(path) : path);
    // Two copies of the program may share one file: wait for the other's lock instead of failing.
    c->m_db.setConnectOptions(mustExist ? u"QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_URI"_s
                                        : u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    if (!c->m_db.open())
        throw DbError(
            u"Не удаётся открыть файл базы данных «%1»: %2"_s.arg(path, errorText(c->m_db.lastError())));
    if (mustExist)
        probeExistingFile(c->m_db, path);
    QSqlQuery pragma(c->m_db);
    // foreign_keys is a per-connection setting in SQLite, so it is set on every open; WAL lets
    // readers proceed beside a writer.
    for (const QString& text :
         {u"PRAGMA journal_mode=WAL"_s, u"PRAGMA foreign_keys=ON"_s, u"PRAGMA synchronous=NORMAL"_s}) {
        if (!pragma.exec(text))
            throw DbError(u"Файл базы данных «%1»: %2"_s.arg(path, errorText(pragma.lastError())), text);
    }
    // Done last; on a new, empty file the query fails quietly and the map stays empty.
    c->loadColumnKinds();
    return c;
}

std::unique_ptr<Connection> Connection::openOdbc(const QString& connectionString,
                                                 const QString& connectOptions)
{
    // An ODBC connection has no procedures and no recorded kinds, so kindOf() falls back to driver
    // types.
    std::unique_ptr<Connection> c(new Connection(Backend::SqlServer, uniqueConnectionName()));
    c->m_db = QSqlDatabase::addDatabase(u"QODBC"_s, c->m_name);
    // Invalid when the QODBC plugin cannot be loaded.
    if (!c->m_db.isValid())
        throw DbError(u"The ODBC driver of Qt is not available."_s);
    c->m_db.setDatabaseName(connectionString);
    c->m_db.setConnectOptions(connectOptions);
    if (!c->m_db.open())
        throw DbError(errorText(c->m_db.lastError()));
    return c;
}

// Cleared first, so after a reload a column whose entry is gone falls back to its driver type.
void Connection::loadColumnKinds()
{
    m_columnKinds.clear();
    QSqlQuery q(m_db);
    if (!q.exec(u"SELECT name, kind FROM _column_kinds"_s))
        return; // an empty file: the schema is created later, and reloadColumnKinds() follows
    while (q.next())
        m_columnKinds.insert(q.value(0).toString(), kindFromName(q.value(1).toString()));
}

void Connection::reloadColumnKinds()
{
    if (m_backend == Backend::Embedded)
        loadColumnKinds();
}

// Cuts the name at its first NUL character: "Name\0\0" gives "Name"; a name without NUL is
// returned as is.
QString Connection::cleanColumnName(const QString& name)
{
    const qsizetype nul = name.indexOf(QChar(0));
    return nul < 0 ? name : name.left(nul);
}

// Closing brackets are doubled so the name cannot end the quoting early: "a]b" gives "[a]]b]".
QString Connection::quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(u"]"_s, u"]]"_s);
    return u'[' + escaped + u']';
}

// Only doubles single quotes ("O'Brien" gives "O''Brien"); the caller supplies the enclosing
// quotes.
QString Connection::escapeText(const QString& text)
{
    QString escaped = text;
    escaped.replace(u"'"_s, u"''"_s);
    return escaped;
}

// The cleaned name is the one stored in m_columnKinds; on SQL Server the driver type always
// decides.
FieldKind Connection::kindOf(const QSqlField& field) const
{
    const QString name = cleanColumnName(field.name());
    if (m_backend == Backend::Embedded) {
        const auto it = m_columnKinds.constFind(name);
        if (it != m_columnKinds.cend())
            return *it;
    }
    return kindFromMetaType(field.metaType().id());
}

// Never returns normally.
void Connection::fail(const QString& driverText, const QString& statement) const
{
    qCWarning(lcDb) << "statement failed:" << statement << driverText;
    throw DbError(driverText, statement);
}

// The log keeps the caller's T-SQL, not the translated text.
QString Connection::prepareText(const QString& text)
{
    m_log.append(text);
    if (m_backend == Backend::SqlServer)
        return text;
    return tsql::toSqlite(text);
}

// Outside a caller's transaction the procedure gets its own BEGIN IMMEDIATE/COMMIT; inside one it
// gets a savepoint, so its changes can be undone alone while the caller's transaction stays open.
ProcedureResult Connection::runEmbeddedProcedure(const QString& name, const QVariantList& args)
{
    if (!m_procedures || !m_procedures->has(name))
        throw DbError(u"Could not find stored procedure '%1'."_s.arg(name));
    if (!m_inTransaction) {
        // A savepoint outside a transaction would begin as a reader, and a procedure that reads before
        // it writes would then fail at once instead of waiting for another copy's write lock.
        if (const auto error = takeStep(TransactionStep::Begin))
            fail(*error, name);
        ProcedureResult result;
        try {
            result = m_procedures->call(m_db, name, args);
        } catch (...) {
            // The rollback's own error is ignored so the procedure's exception is the one that
            // propagates.
            takeStep(TransactionStep::Rollback);
            throw;
        }
        // A refused COMMIT would leave the transaction open, as commit() explains, so it is rolled
        // back before failing.
        if (const auto error = takeStep(TransactionStep::Commit)) {
            takeStep(TransactionStep::Rollback);
            fail(*error, name);
        }
        return result;
    }
    // The counter only grows, so nested calls get distinct names: proc_1, proc_2, ….
    const QString savepoint = u"proc_%1"_s.arg(++m_savepointCounter);
    QSqlQuery q(m_db);
    if (!q.exec(u"SAVEPOINT "_s + savepoint))
        fail(errorText(q.lastError()), name);
    try {
        ProcedureResult result = m_procedures->call(m_db, name, args);
        // A failing RELEASE throws inside the try, so the catch below still rolls back to the
        // savepoint.
        if (!q.exec(u"RELEASE "_s + savepoint))
            fail(errorText(q.lastError()), name);
        return result;
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE then removes
        // it. Errors of both are ignored so the original exception propagates.
        QSqlQuery undo(m_db);
        undo.exec(u"ROLLBACK TO "_s + savepoint);
        undo.exec(u"RELEASE "_s + savepoint);
        throw;
    }
}

// Errors are rethrown with the whole exec text as their statement, instead of the bare procedure
// name that runEmbeddedProcedure() gives fail().
ProcedureResult Connection::runExecText(const QString& text)
{
    m_log.append(text);
    try {
        const auto call = tsql::parseExec(text);
        return runEmbeddedProcedure(call->name, call->arguments);
    } catch (const DbError& e) {
        throw DbError(e.text(), text);
    }
}

// Names and kinds are taken from the record before fetching, and each value is normalised to its
// column's kind. The error check after the loop catches a fetch that stopped on an error rather
// than at the end of the rows.
QueryResult Connection::readRows(QSqlQuery& q, const QString& text) const
{
    QueryResult result;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i) {
        result.columns.append(cleanColumnName(record.fieldName(i)));
        result.kinds.append(kindOf(record.field(i)));
    }
    while (q.next()) {
        QVariantList values;
        values.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            values.append(fieldtext::normalise(q.value(i), result.kinds[i]));
        result.rows.append(values);
    }
    if (q.lastError().isValid())
        fail(errorText(q.lastError()), text);
    return result;
}

// An embedded "exec" runs the procedure and discards its rows.
void Connection::exec(const QString& text)
{
    if (m_backend == Backend::Embedded && tsql::isExec(text)) {
        runExecText(text);
        return;
    }
    const QString sql = prepareText(text);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(errorText(q.lastError()), text);
}

// Procedure columns get the kind recorded under their name, or Text; value(i, Text) also covers a
// row with more values than columns.
QueryResult Connection::query(const QString& text)
{
    if (m_backend == Backend::Embedded && tsql::isExec(text)) {
        const ProcedureResult rows = runExecText(text);
        QueryResult result;
        result.columns = rows.columns;
        for (const QString& column : rows.columns) {
            const auto it = m_columnKinds.constFind(column);
            result.kinds.append(it != m_columnKinds.cend() ? *it : FieldKind::Text);
        }
        for (const QVariantList& row : std::as_const(rows.rows)) {
            QVariantList values;
            for (qsizetype i = 0; i < row.size(); ++i)
                values.append(fieldtext::normalise(row[i], result.kinds.value(i, FieldKind::Text)));
            result.rows.append(values);
        }
        return result;
    }
    QSqlQuery q = openQuery(text);
    return readRows(q, text);
}

QSqlQuery Connection::openQuery(const QString& text)
{
    if (m_backend == Backend::Embedded && tsql::isExec(text)) {
        // A procedure's rows as a query: the embedded procedures return rows in memory, so they are
        // put into a temporary table that the caller then reads like any other result.
        const QueryResult rows = query(text);
        QSqlQuery q(m_db);
        // The temporary table is reused by name, so each procedure query replaces the previous
        // result.
        q.exec(u"DROP TABLE IF EXISTS temp._exec_result"_s);
        QStringList columns;
        for (const QString& column : rows.columns)
            columns.append(quoteIdentifier(column));
        // A table needs at least one column, so a procedure without columns gets a placeholder.
        if (columns.isEmpty())
            columns.append(u"[_empty]"_s);
        if (!q.exec(u"CREATE TEMP TABLE _exec_result (%1)"_s.arg(columns.join(u','))))
            fail(errorText(q.lastError()), text);
        if (!rows.rows.isEmpty()) {
            QStringList marks;
            for (qsizetype i = 0; i < rows.columns.size(); ++i)
                marks.append(u"?"_s);
            q.prepare(u"INSERT INTO temp._exec_result VALUES (%1)"_s.arg(marks.join(u',')));
            for (const QVariantList& row : rows.rows) {
                for (qsizetype i = 0; i < row.size(); ++i)
                    q.bindValue(int(i), bindableForSqlite(row[i]));
                if (!q.exec())
                    fail(errorText(q.lastError()), text);
            }
        }
        // A separate query object is returned, so the caller reads the SELECT and not the prepared
        // INSERT.
        QSqlQuery result(m_db);
        result.setForwardOnly(true);
        if (!result.exec(u"SELECT * FROM temp._exec_result"_s))
            fail(errorText(result.lastError()), text);
        return result;
    }
    const QString sql = prepareText(text);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(errorText(q.lastError()), text);
    return q;
}

// Values bind by position; only the embedded backend converts them with bindableForSqlite().
QSqlQuery Connection::runBound(const QString& text, const QVariantList& values)
{
    const QString sql = prepareText(text);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(errorText(q.lastError()), text);
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), m_backend == Backend::Embedded ? bindableForSqlite(values[i]) : values[i]);
    if (!q.exec())
        fail(errorText(q.lastError()), text);
    return q;
}

// Only a statement that produced a result set yields rows; any other gives an empty result.
QueryResult Connection::execBound(const QString& text, const QVariantList& values)
{
    QSqlQuery q = runBound(text, values);
    return q.isSelect() ? readRows(q, text) : QueryResult();
}

// On SQL Server, NOCOUNT suppresses the per-statement counts and the trailing SELECT returns the
// statement's count as a row; SQLite texts stay unchanged because execCounted() measures them
// through total_changes().
QString Connection::countedStatement(Backend backend, const QString& statement)
{
    if (backend == Backend::SqlServer)
        return u"SET NOCOUNT ON; "_s + statement + u"; SELECT @@ROWCOUNT"_s;
    return statement;
}

qint64 Connection::totalChanges()
{
    QSqlQuery q(m_db);
    if (!q.exec(u"SELECT total_changes()"_s) || !q.next())
        fail(errorText(q.lastError()), u"SELECT total_changes()"_s);
    return q.value(0).toLongLong();
}

qint64 Connection::execCounted(const QString& statement, const QVariantList& values)
{
    const QString text = countedStatement(m_backend, statement);
    if (m_backend == Backend::SqlServer) {
        QSqlQuery q = runBound(text, values);
        // A null means the batch produced no result set or no row.
        const QVariant count = firstSelected(q, text);
        if (count.isNull())
            fail(u"Сервер не сообщил, сколько записей изменено"_s, text);
        return count.toLongLong();
    }
    // total_changes() counts this connection's changes only, triggers' included: the difference is the
    // statement's, whatever other connections write meanwhile.
    const qint64 before = totalChanges();
    runBound(text, values);
    return totalChanges() - before;
}

QVariant Connection::firstSelected(QSqlQuery& q, const QString& text) const
{
    // A driver may still hand over the counts of the batch's earlier statements first.
    while (!q.isSelect() && q.nextResult()) {
    }
    // Returns the first column of the first row, or a null QVariant when there is no result set or
    // it is empty.
    if (!q.isSelect())
        return {};
    const QueryResult rows = readRows(q, text);
    return rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(0);
}

// With no columns the row takes its defaults. SQL Server returns the new identity through
// SCOPE_IDENTITY() cast to bigint; SQLite uses RETURNING. Table "T", key "Id", columns A and B
// give "INSERT INTO [T] ([A], [B]) VALUES (?, ?) RETURNING [Id]".
QString Connection::insertStatement(Backend backend, const QString& table, const QString& keyField,
                                    const QStringList& columns)
{
    QString statement = u"INSERT INTO "_s + quoteIdentifier(table);
    if (columns.isEmpty()) {
        statement += u" DEFAULT VALUES"_s;
    } else {
        QStringList quoted;
        for (const QString& column : columns)
            quoted << quoteIdentifier(column);
        statement += u" ("_s + quoted.join(u", "_s) + u") VALUES ("_s +
                     QStringList(columns.size(), u"?"_s).join(u", "_s) + u")"_s;
    }
    if (backend == Backend::SqlServer)
        return u"SET NOCOUNT ON; "_s + statement + u"; SELECT CAST(SCOPE_IDENTITY() AS bigint)"_s;
    return statement + u" RETURNING "_s + quoteIdentifier(keyField);
}

// Returns the new row's key, or a null QVariant when nothing was selected.
QVariant Connection::insertRow(const QString& table, const QString& keyField, const QStringList& columns,
                               const QVariantList& values)
{
    const QString text = insertStatement(m_backend, table, keyField, columns);
    QSqlQuery q = runBound(text, values);
    return firstSelected(q, text);
}

// On SQL Server, IS_RESULT = 'NO' leaves out a function's return value. An empty list is ambiguous
// between a procedure with no parameters and no procedure at all, so a second query on ROUTINES
// decides.
QStringList Connection::procedureParameters(const QString& name)
{
    const QString bare = withoutSchema(name);
    if (m_backend == Backend::Embedded) {
        if (!m_procedures || !m_procedures->has(bare))
            throw DbError(u"Could not find stored procedure '%1'."_s.arg(bare));
        return m_procedures->parameters(bare);
    }
    const QString text = u"SELECT PARAMETER_NAME FROM INFORMATION_SCHEMA.PARAMETERS "
                         u"WHERE SPECIFIC_SCHEMA = 'dbo' AND SPECIFIC_NAME = '%1' "
                         u"AND IS_RESULT = 'NO' ORDER BY ORDINAL_POSITION"_s.arg(escapeText(bare));
    const QueryResult rows = query(text);
    QStringList names;
    for (const QVariantList& row : rows.rows)
        names.append(row.value(0).toString());
    if (names.isEmpty()) {
        const QueryResult exists =
            query(u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_SCHEMA = "
                  u"'dbo' AND ROUTINE_NAME = '%1'"_s.arg(escapeText(bare)));
        if (exists.rows.isEmpty() || exists.rows.first().value(0).toInt() == 0)
            throw DbError(u"Could not find stored procedure '%1'."_s.arg(bare));
    }
    return names;
}

// Every declared parameter must be supplied and every supplied argument must be declared, both
// compared case-insensitively; the error texts follow the server's own wording.
ProcedureResult Connection::callProcedure(const QString& name, const QList<ProcedureArgument>& arguments)
{
    const QStringList declared = procedureParameters(name);

    // Arguments go in the order the server declares, matched by name.
    QVariantList ordered;
    for (const QString& parameter : declared) {
        const auto it = std::find_if(arguments.cbegin(), arguments.cend(), [&](const ProcedureArgument& a) {
            return a.name.compare(parameter, Qt::CaseInsensitive) == 0;
        });
        if (it == arguments.cend())
            throw DbError(u"Procedure or function '%1' expects parameter '%2', which was not supplied."_s.arg(
                withoutSchema(name), parameter));
        ordered.append(it->value);
    }
    for (const ProcedureArgument& argument : arguments) {
        if (!declared.contains(argument.name, Qt::CaseInsensitive))
            throw DbError(
                u"%1 is not a parameter for procedure %2."_s.arg(argument.name, withoutSchema(name)));
    }

    // Each value appears after its name, a null as NULL; trimmed() removes the trailing space when
    // there are no parameters.
    QStringList shown;
    for (qsizetype i = 0; i < declared.size(); ++i)
        shown.append(declared[i] + u'=' + (ordered[i].isNull() ? u"NULL"_s : ordered[i].toString()));
    const QString logText = u"exec %1 %2"_s.arg(name, shown.join(u", "_s)).trimmed();
    m_log.append(logText);

    // Embedded procedures are registered without schema; their errors are rethrown with the logged
    // call as statement.
    if (m_backend == Backend::Embedded) {
        try {
            return runEmbeddedProcedure(withoutSchema(name), ordered);
        } catch (const DbError& e) {
            throw DbError(e.text(), logText);
        }
    }

    QStringList marks;
    for (qsizetype i = 0; i < ordered.size(); ++i)
        marks.append(u"?"_s);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // ODBC call escape with the return value as the first mark: two arguments give "{? = call
    // dbo.P(?,?)}".
    if (!q.prepare(u"{? = call %1(%2)}"_s.arg(name, marks.join(u','))))
        fail(errorText(q.lastError()), logText);
    q.bindValue(0, QVariant(0), QSql::Out);
    for (qsizetype i = 0; i < ordered.size(); ++i)
        q.bindValue(int(i + 1), ordered[i]);
    if (!q.exec())
        fail(errorText(q.lastError()), logText);
    ProcedureResult result;
    // Only the first result set is read into the result.
    if (q.isSelect()) {
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            result.columns.append(cleanColumnName(record.fieldName(i)));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < record.count(); ++i)
                row.append(q.value(i));
            result.rows.append(row);
        }
    }
    // Output parameters arrive after the last result set has been read.
    while (q.nextResult()) {
    }
    // The bound value is read only after nextResult() has consumed every result.
    result.returnValue = q.boundValue(0).toInt();
    return result;
}

// Returns the error text, or nullopt on success; nothing is logged here. On SQLite, BEGIN
// IMMEDIATE takes the write lock at once, so a busy file waits for the busy timeout at the start
// instead of failing halfway.
std::optional<QString> Connection::takeStep(TransactionStep step)
{
    if (m_backend == Backend::SqlServer) {
        const bool done = step == TransactionStep::Begin    ? m_db.transaction()
                          : step == TransactionStep::Commit ? m_db.commit()
                                                            : m_db.rollback();
        return done ? std::nullopt : std::optional<QString>(errorText(m_db.lastError()));
    }
    const QString text = step == TransactionStep::Begin    ? u"BEGIN IMMEDIATE"_s
                         : step == TransactionStep::Commit ? u"COMMIT"_s
                                                           : u"ROLLBACK"_s;
    QSqlQuery q(m_db);
    return q.exec(text) ? std::nullopt : std::optional<QString>(errorText(q.lastError()));
}

// Transactions do not nest; a procedure inside one uses a savepoint instead.
void Connection::beginTransaction()
{
    if (m_inTransaction)
        throw DbError(u"A transaction is already open on this connection."_s);
    m_log.append(u"BEGIN TRANSACTION"_s);
    if (const auto error = takeStep(TransactionStep::Begin))
        fail(*error, u"BEGIN TRANSACTION"_s);
    m_inTransaction = true;
}

void Connection::commit()
{
    m_log.append(u"COMMIT"_s);
    // Cleared before the step, so after a failed commit and its rollback the connection counts as
    // outside a transaction.
    m_inTransaction = false;
    const auto error = takeStep(TransactionStep::Commit);
    if (!error)
        return;
    // A refused COMMIT leaves the transaction open (SQLite after a deferred constraint or a lock, ODBC
    // with autocommit still off): everything after it would run inside, and be lost with it.
    m_log.append(u"ROLLBACK"_s);
    takeStep(TransactionStep::Rollback);
    fail(*error, u"COMMIT"_s);
}

void Connection::rollback()
{
    m_log.append(u"ROLLBACK"_s);
    // The flag is cleared even when the rollback fails.
    m_inTransaction = false;
    if (const auto error = takeStep(TransactionStep::Rollback))
        fail(*error, u"ROLLBACK"_s);
}
