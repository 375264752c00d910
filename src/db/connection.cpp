#include "connection.h"

#include "dberror.h"
#include "tsqladapter.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDb, "deficit.db")

namespace {

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("deficit-%1").arg(counter.fetchAndAddRelaxed(1));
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
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QString withoutSchema(const QString& name)
{
    QString result = name.trimmed();
    if (result.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        result = result.mid(4);
    if (result.startsWith(u'[') && result.endsWith(u']'))
        result = result.mid(1, result.size() - 2);
    return result;
}

} // namespace

Connection::Connection(Backend backend, const QString& name) : m_backend(backend), m_name(name) {}

Connection::~Connection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Connection> Connection::openEmbedded(const QString& path,
                                                     std::shared_ptr<EmbeddedProcedures> procedures)
{
    std::unique_ptr<Connection> c(new Connection(Backend::Embedded, uniqueConnectionName()));
    c->m_procedures = std::move(procedures);
    c->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->m_name);
    c->m_db.setDatabaseName(path);
    // Two copies of the program may share one file: wait for the other's lock instead of failing.
    c->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!c->m_db.open())
        throw DbError(errorText(c->m_db.lastError()));
    QSqlQuery pragma(c->m_db);
    for (const char* text :
         {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL"}) {
        if (!pragma.exec(QLatin1String(text)))
            throw DbError(errorText(pragma.lastError()), QLatin1String(text));
    }
    c->loadColumnKinds();
    return c;
}

std::unique_ptr<Connection> Connection::openOdbc(const QString& connectionString,
                                                 const QString& connectOptions)
{
    std::unique_ptr<Connection> c(new Connection(Backend::SqlServer, uniqueConnectionName()));
    c->m_db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), c->m_name);
    if (!c->m_db.isValid())
        throw DbError(QStringLiteral("The ODBC driver of Qt is not available."));
    c->m_db.setDatabaseName(connectionString);
    c->m_db.setConnectOptions(connectOptions);
    if (!c->m_db.open())
        throw DbError(errorText(c->m_db.lastError()));
    return c;
}

void Connection::loadColumnKinds()
{
    m_columnKinds.clear();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT name, kind FROM _column_kinds")))
        return; // an empty file: the schema is created later, and reloadColumnKinds() follows
    while (q.next())
        m_columnKinds.insert(q.value(0).toString(), kindFromName(q.value(1).toString()));
}

void Connection::reloadColumnKinds()
{
    if (m_backend == Backend::Embedded)
        loadColumnKinds();
}

QString Connection::cleanColumnName(const QString& name)
{
    const qsizetype nul = name.indexOf(QChar(0));
    return nul < 0 ? name : name.left(nul);
}

QString Connection::quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1String("]"), QLatin1String("]]"));
    return u'[' + escaped + u']';
}

QString Connection::escapeText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1String("'"), QLatin1String("''"));
    return escaped;
}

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

void Connection::fail(const QString& driverText, const QString& statement) const
{
    qCWarning(lcDb) << "statement failed:" << statement << driverText;
    throw DbError(driverText, statement);
}

QString Connection::prepareText(const QString& text)
{
    m_log.append(text);
    if (m_backend == Backend::SqlServer)
        return text;
    return tsql::toSqlite(text);
}

ProcedureResult Connection::runEmbeddedProcedure(const QString& name, const QVariantList& args)
{
    if (!m_procedures || !m_procedures->has(name))
        throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(name));
    const QString savepoint = QStringLiteral("proc_%1").arg(++m_savepointCounter);
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SAVEPOINT ") + savepoint))
        fail(errorText(q.lastError()), name);
    try {
        ProcedureResult result = m_procedures->call(m_db, name, args);
        if (!q.exec(QStringLiteral("RELEASE ") + savepoint))
            fail(errorText(q.lastError()), name);
        return result;
    } catch (...) {
        QSqlQuery undo(m_db);
        undo.exec(QStringLiteral("ROLLBACK TO ") + savepoint);
        undo.exec(QStringLiteral("RELEASE ") + savepoint);
        throw;
    }
}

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
        q.exec(QStringLiteral("DROP TABLE IF EXISTS temp._exec_result"));
        QStringList columns;
        for (const QString& column : rows.columns)
            columns.append(quoteIdentifier(column));
        if (columns.isEmpty())
            columns.append(QStringLiteral("[_empty]"));
        if (!q.exec(QStringLiteral("CREATE TEMP TABLE _exec_result (%1)").arg(columns.join(u','))))
            fail(errorText(q.lastError()), text);
        if (!rows.rows.isEmpty()) {
            QStringList marks;
            for (qsizetype i = 0; i < rows.columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            q.prepare(QStringLiteral("INSERT INTO temp._exec_result VALUES (%1)").arg(marks.join(u',')));
            for (const QVariantList& row : rows.rows) {
                for (qsizetype i = 0; i < row.size(); ++i)
                    q.bindValue(int(i), bindableForSqlite(row[i]));
                if (!q.exec())
                    fail(errorText(q.lastError()), text);
            }
        }
        QSqlQuery result(m_db);
        result.setForwardOnly(true);
        if (!result.exec(QStringLiteral("SELECT * FROM temp._exec_result")))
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

QueryResult Connection::execBound(const QString& text, const QVariantList& values)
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
    return q.isSelect() ? readRows(q, text) : QueryResult();
}

QStringList Connection::procedureParameters(const QString& name)
{
    const QString bare = withoutSchema(name);
    if (m_backend == Backend::Embedded) {
        if (!m_procedures || !m_procedures->has(bare))
            throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(bare));
        return m_procedures->parameters(bare);
    }
    const QString text = QStringLiteral("SELECT PARAMETER_NAME FROM INFORMATION_SCHEMA.PARAMETERS "
                                        "WHERE SPECIFIC_SCHEMA = 'dbo' AND SPECIFIC_NAME = '%1' "
                                        "AND IS_RESULT = 'NO' ORDER BY ORDINAL_POSITION")
                             .arg(escapeText(bare));
    const QueryResult rows = query(text);
    QStringList names;
    for (const QVariantList& row : rows.rows)
        names.append(row.value(0).toString());
    if (names.isEmpty()) {
        const QueryResult exists =
            query(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.ROUTINES WHERE ROUTINE_SCHEMA = "
                                 "'dbo' AND ROUTINE_NAME = '%1'")
                      .arg(escapeText(bare)));
        if (exists.rows.isEmpty() || exists.rows.first().value(0).toInt() == 0)
            throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(bare));
    }
    return names;
}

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
            throw DbError(
                QStringLiteral("Procedure or function '%1' expects parameter '%2', which was not supplied.")
                    .arg(withoutSchema(name), parameter));
        ordered.append(it->value);
    }
    for (const ProcedureArgument& argument : arguments) {
        if (!declared.contains(argument.name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("%1 is not a parameter for procedure %2.")
                              .arg(argument.name, withoutSchema(name)));
    }

    QStringList shown;
    for (qsizetype i = 0; i < declared.size(); ++i)
        shown.append(declared[i] + u'=' +
                     (ordered[i].isNull() ? QStringLiteral("NULL") : ordered[i].toString()));
    const QString logText = QStringLiteral("exec %1 %2").arg(name, shown.join(QLatin1String(", "))).trimmed();
    m_log.append(logText);

    if (m_backend == Backend::Embedded) {
        try {
            return runEmbeddedProcedure(withoutSchema(name), ordered);
        } catch (const DbError& e) {
            throw DbError(e.text(), logText);
        }
    }

    QStringList marks;
    for (qsizetype i = 0; i < ordered.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("{? = call %1(%2)}").arg(name, marks.join(u','))))
        fail(errorText(q.lastError()), logText);
    q.bindValue(0, QVariant(0), QSql::Out);
    for (qsizetype i = 0; i < ordered.size(); ++i)
        q.bindValue(int(i + 1), ordered[i]);
    if (!q.exec())
        fail(errorText(q.lastError()), logText);
    ProcedureResult result;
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
    result.returnValue = q.boundValue(0).toInt();
    return result;
}

void Connection::beginTransaction()
{
    if (m_inTransaction)
        throw DbError(QStringLiteral("A transaction is already open on this connection."));
    m_log.append(QStringLiteral("BEGIN TRANSACTION"));
    if (!m_db.transaction())
        fail(errorText(m_db.lastError()), QStringLiteral("BEGIN TRANSACTION"));
    m_inTransaction = true;
}

void Connection::commit()
{
    m_log.append(QStringLiteral("COMMIT"));
    m_inTransaction = false;
    if (!m_db.commit())
        fail(errorText(m_db.lastError()), QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    m_log.append(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    if (!m_db.rollback())
        fail(errorText(m_db.lastError()), QStringLiteral("ROLLBACK"));
}
