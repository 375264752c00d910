/*
 * Holds the rows of one query, or of a caller's list, in memory column by column, and lets views
 * and code browse, sort, filter and edit them; each edit is written back to one table when an
 * update table is set. Storage rows sit in ColumnStore objects in the order they were loaded or
 * appended, and each has a row id that is never reused. m_view lists the storage rows that pass
 * the filter and the field conditions, in sort order. The cursor is a view position together with
 * that row's id. Edits go through a one-row buffer: edit() or append() fills it, setValue()
 * changes it, post() writes it to the database and then to storage, and cancel() drops it. Moving
 * the cursor first posts or cancels the buffer.
 */
#include "db/dataset.h"

#include "db/columnstore.h"
#include "db/connection.h"
#include "db/dberror.h"
#include "db/filterexpression.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// Gives FilterExpression read access to the column stores by field index, with no range check. It
// holds a reference to the dataset, so it lives only as a local inside collectView().
struct Dataset::ColumnAccess final : FilterColumns
{
    explicit ColumnAccess(const Dataset& d) : dataset(d) {}
    FilterValue value(size_t row, int field) const override
    {
        return dataset.m_columns[size_t(field)]->filterValue(row);
    }
    bool numbers(int field, const std::vector<uint32_t>& rows, std::vector<double>& values,
                 std::vector<char>& nulls) const override
    {
        return dataset.m_columns[size_t(field)]->numbers(rows, values, nulls);
    }
    void nulls(int field, const std::vector<uint32_t>& rows, std::vector<char>& nulls) const override
    {
        dataset.m_columns[size_t(field)]->nulls(rows, nulls);
    }
    const Dataset& dataset;
};

// ---------------------------------------------------------------------------------------------

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() = default;

void Dataset::setConnection(Connection* connection)
{
    m_connection = connection;
}

void Dataset::setCommandText(const QString& text)
{
    m_commandText = text;
}

void Dataset::setUpdateTable(const QString& table, const QString& keyField)
{
    m_updateTable = table;
    m_keyField = keyField;
}

// Only the signals views use to track rows go through here, and only while signalsAllowed() holds.
// stateChanged, afterScroll, afterOpen and afterClose are emitted directly and always go out.
template <typename Signal, typename... Args> void Dataset::emitToViews(Signal signal, Args... args)
{
    if (signalsAllowed())
        Q_EMIT(this->*signal)(args...);
}

void Dataset::open()
{
    // Opening an open dataset does nothing; a reload must close it first.
    if (isOpen())
        return;
    QSqlQuery query = requireConnection().openQuery(m_commandText);
    const QSqlRecord record = query.record();
    const int count = record.count();
    std::vector<Field> fields;
    std::vector<std::unique_ptr<ColumnStore>> columns;
    fields.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QSqlField sqlField = record.field(i);
        // Names are cut at the first NUL, and each column's kind comes from the connection, so the
        // embedded database's declared kinds apply.
        fields.push_back({Connection::cleanColumnName(sqlField.name()), m_connection->kindOf(sqlField)});
        columns.push_back(std::make_unique<ColumnStore>(fields.back().kind));
    }
    size_t rows = 0;
    while (query.next()) {
        for (int i = 0; i < count; ++i)
            columns[size_t(i)]->appendRaw(query.value(i));
        ++rows;
    }
    // next() returns false both at the end and on a failed fetch, so the error is checked once
    // after the loop. On failure the locally built columns are dropped and the dataset stays as it
    // was before open().
    if (query.lastError().isValid())
        throw DbError(query.lastError().text(), m_commandText);
    finishOpen(std::move(fields), std::move(columns), rows);
}

// The values come from the caller, so each is normalised to its field's kind. A row shorter than
// the field list gets nulls for the missing fields, and values beyond the field list are ignored.
void Dataset::openWith(const QList<Field>& fields, const QList<QVariantList>& rows)
{
    close();
    std::vector<Field> newFields(fields.begin(), fields.end());
    std::vector<std::unique_ptr<ColumnStore>> columns;
    for (const Field& f : newFields) {
        columns.push_back(std::make_unique<ColumnStore>(f.kind));
        columns.back()->reserve(size_t(rows.size()));
    }
    for (const QVariantList& row : rows) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const QVariant raw = qsizetype(i) < row.size() ? row[qsizetype(i)] : QVariant();
            columns[i]->appendRaw(fieldtext::normalise(raw, newFields[i].kind));
        }
    }
    finishOpen(std::move(newFields), std::move(columns), size_t(rows.size()));
}

void Dataset::finishOpen(std::vector<Field> fields, std::vector<std::unique_ptr<ColumnStore>> columns,
                         size_t rowCount)
{
    for (auto& column : columns)
        column->finishLoad();
    // Row ids continue from m_nextRowId, so ids from an earlier open never match a new row. For
    // example, 3 rows open as ids 0–2 and a reopen with 2 rows gets ids 3 and 4, so an old
    // bookmark is simply not found.
    m_rowIds.resize(rowCount);
    std::iota(m_rowIds.begin(), m_rowIds.end(), m_nextRowId);
    m_nextRowId += RowId(rowCount);
    // aboutToReset goes out while the old fields and columns are still in place, so views can
    // release what they read from them.
    emitToViews(&Dataset::aboutToReset);
    m_fields = std::move(fields);
    m_columns = std::move(columns);
    // Read-only flags are kept by field index; fields beyond the old count start writable.
    m_fieldReadOnly.resize(m_fields.size(), false);
    m_state = State::Browse;
    m_current = -1;
    m_currentId = -1;

    // Sort and filter outlive a reopen (a reload keeps the user's view), as far as the new fields
    // still allow. A condition that no longer parses is dropped rather than failing the open, since the
    // rows themselves are fine; but the user must learn that the view is wider than asked for.
    m_sort.removeIf([this](const SortKey& key) { return key.field < 0 || key.field >= fieldCount(); });
    std::vector<std::pair<QString, QString>> dropped;
    // The filter is parsed again by field name against the new fields, because its field indexes
    // may have moved.
    m_filter.reset();
    if (!m_filterText.trimmed().isEmpty()) {
        try {
            m_filter = FilterExpression::parse(m_filterText,
                                               [this](const QString& name) { return fieldIndex(name); });
        } catch (const DbError& error) {
            dropped.emplace_back(m_filterText, error.text());
            m_filterText.clear();
        }
    }
    reparseConditions(dropped);

    collectView();
    emitToViews(&Dataset::reset);
    Q_EMIT stateChanged(m_state);
    Q_EMIT afterOpen();
    // The cursor goes to the first row with a forced afterScroll, and only after views have the
    // new rows. Dropped conditions are reported last, once the rows are shown.
    if (!m_view.empty())
        setCursor(0, true);
    for (const auto& [condition, reason] : dropped)
        Q_EMIT filterDropped(condition, reason);
}

// Field conditions are kept as text per field index and rebuilt against the new fields' kinds. A
// condition whose field index no longer exists, or whose text no longer parses, is reported in
// `dropped` and forgotten, because only the kept texts replace m_conditionTexts.
void Dataset::reparseConditions(std::vector<std::pair<QString, QString>>& dropped)
{
    m_conditions.clear();
    std::vector<std::pair<int, QString>> kept;
    for (const auto& [field, text] : m_conditionTexts) {
        if (field >= fieldCount()) {
            dropped.emplace_back(text, u"Нет поля с номером %1"_s.arg(field));
            continue;
        }
        try {
            m_conditions.emplace_back(
                field, FilterExpression::fieldCondition(field, m_fields[size_t(field)].kind, text));
            kept.emplace_back(field, text);
        } catch (const DbError& error) {
            dropped.emplace_back(text, error.text());
        }
    }
    m_conditionTexts = std::move(kept);
}

// Closing drops the rows, the row ids and any unposted edit without writing it. Fields, sort keys,
// filter text, field conditions, read-only flags and m_nextRowId all survive for the next open.
void Dataset::close()
{
    if (!isOpen())
        return;
    emitToViews(&Dataset::aboutToReset);
    m_state = State::Inactive;
    m_columns.clear();
    m_rowIds.clear();
    m_view.clear();
    m_buffer.clear();
    m_changed.clear();
    m_current = -1;
    m_currentId = -1;
    emitToViews(&Dataset::reset);
    Q_EMIT stateChanged(m_state);
    Q_EMIT afterClose();
}

// ---------------------------------------------------------------------------------------------
// Fields

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const Field& f : m_fields)
        names << f.name;
    return names;
}

// Names match case-insensitively, and with duplicate names the first one wins; the result is -1
// when no field matches. The filter parser resolves names through this.
int Dataset::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int Dataset::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(u"Поле «%1» не найдено"_s.arg(name));
    return index;
}

bool Dataset::isFieldReadOnly(int field) const
{
    // An index outside the flags, including every field before the first open, reads as writable.
    return field >= 0 && size_t(field) < m_fieldReadOnly.size() && m_fieldReadOnly[size_t(field)];
}

void Dataset::setFieldReadOnly(int field, bool readOnly)
{
    // Negative indexes are ignored. An index beyond the current fields grows the flag list, so a
    // flag can be set before the dataset is opened.
    if (field < 0 || isFieldReadOnly(field) == readOnly)
        return;
    if (size_t(field) >= m_fieldReadOnly.size())
        m_fieldReadOnly.resize(size_t(field) + 1, false);
    m_fieldReadOnly[size_t(field)] = readOnly;
    Q_EMIT readOnlyChanged();
}

void Dataset::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT readOnlyChanged();
}

void Dataset::requireOpen() const
{
    if (!isOpen())
        throw DbError(u"Набор данных закрыт"_s);
}

void Dataset::requireWritable() const
{
    requireOpen();
    if (m_readOnly)
        throw DbError(u"Набор данных открыт только для чтения"_s);
}

Connection& Dataset::requireConnection() const
{
    if (!m_connection)
        throw DbError(u"Набор данных не связан с соединением"_s);
    // The connection is not owned; whoever sets it must keep it alive while the dataset uses it.
    return *m_connection;
}

void Dataset::requireCurrentRow() const
{
    if (m_current < 0)
        throw DbError(u"Нет текущей записи"_s);
}

// ---------------------------------------------------------------------------------------------
// Navigation

int Dataset::totalRecordCount() const
{
    return int(m_rowIds.size());
}

// Sets both the position and the id, and reports a change when either differs. After a reorder, a
// different row at the same position therefore counts as a move. A position outside the view gives
// id -1.
bool Dataset::placeCursor(int position)
{
    const RowId id = rowId(position);
    const bool changed = position != m_current || id != m_currentId;
    m_current = position;
    m_currentId = id;
    return changed;
}

void Dataset::setCursor(int position, bool forceSignal)
{
    if (placeCursor(position) || forceSignal)
        Q_EMIT afterScroll();
}

// Keeps the cursor on the row with id `keep` when that row is still in the view. Otherwise it
// falls back to the first row, or to -1 when the view is empty.
int Dataset::keptPosition(RowId keep) const
{
    const int position = positionOf(keep);
    return position >= 0 ? position : (m_view.empty() ? -1 : 0);
}

// If post() throws here, the exception reaches the caller before it moves the cursor, so the
// cursor stays on the row that failed to write.
void Dataset::leaveRow()
{
    if (!isEditing())
        return;
    // A changed row is written when the cursor leaves it, so nothing typed is lost by moving on; an
    // appended row that was never touched just disappears.
    if (isModified())
        post();
    else
        cancel();
}

// The equality test comes before clamping. So next() on the last of 5 rows asks for position 5,
// posts any edit, then clamps back to 4 and sends no afterScroll. The clamp reads recordCount()
// after leaveRow(), because discarding an untouched appended row shortens the view.
void Dataset::setCurrentRow(int position)
{
    requireOpen();
    if (m_view.empty())
        return;
    if (position == m_current)
        return;
    leaveRow();
    setCursor(std::clamp(position, 0, recordCount() - 1));
}

void Dataset::first()
{
    setCurrentRow(0);
}

void Dataset::prior()
{
    setCurrentRow(std::max(m_current - 1, 0));
}

void Dataset::next()
{
    setCurrentRow(m_current + 1);
}

void Dataset::last()
{
    setCurrentRow(recordCount() - 1);
}

void Dataset::moveBy(int distance)
{
    setCurrentRow(m_current + distance);
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    requireOpen();
    const int f = requireField(field);
    QVariant target;
    try {
        // The value is converted before leaving the row, so an unconvertible value returns false
        // with the edit still pending.
        target = toFieldValue(f, value);
    } catch (const DbError&) {
        return false; // a text that is no value of the field's kind matches no row
    }
    // From here on the cursor's row is posted or cancelled even when no row matches. The search
    // compares stored values in view order and stops at the first match.
    leaveRow();
    const ColumnStore& column = *m_columns[size_t(f)];
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        if (column.equals(m_view[pos], target)) {
            setCursor(int(pos));
            return true;
        }
    }
    return false;
}

Dataset::RowId Dataset::rowId(int position) const
{
    if (position < 0 || size_t(position) >= m_view.size())
        return -1;
    // Maps a view position to its storage row and then to that row's id.
    return m_rowIds[m_view[size_t(position)]];
}

// This is a linear scan of the view. It returns -1 for a negative id and for a row that is
// filtered out or gone.
int Dataset::positionOf(RowId id) const
{
    if (id < 0)
        return -1;
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        if (m_rowIds[m_view[pos]] == id)
            return int(pos);
    }
    return -1;
}

bool Dataset::gotoBookmark(RowId id)
{
    requireOpen();
    const int position = positionOf(id);
    if (position < 0)
        return false;
    if (position != m_current) {
        leaveRow();
        // Discarding an untouched appended row removes a row, but only one after this position.
        setCursor(positionOf(id));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant Dataset::storedValue(size_t row, int field) const
{
    // No range check; callers validate the row and the field.
    return m_columns[size_t(field)]->value(row);
}

QVariant Dataset::value(const QString& field) const
{
    return value(requireField(field));
}

QVariant Dataset::value(int field) const
{
    requireOpen();
    if (field < 0 || field >= fieldCount())
        throw DbError(u"Нет поля с номером %1"_s.arg(field));
    // With no current row (m_current is -1), valueAt() returns a null value instead of throwing.
    return valueAt(m_current, field);
}

QVariant Dataset::valueAt(int position, int field) const
{
    if (!isOpen() || position < 0 || size_t(position) >= m_view.size() || field < 0 || field >= fieldCount())
        return {};
    // While the row is being edited, the current row is read from the buffer, so views show values
    // that are not yet posted.
    if (position == m_current && isEditing())
        return m_buffer[field];
    return storedValue(m_view[size_t(position)], field);
}

QString Dataset::text(const QString& field) const
{
    const int f = requireField(field);
    return fieldtext::toText(value(f), m_fields[size_t(f)].kind);
}

QString Dataset::textAt(int position, int field) const
{
    if (!isOpen() || position < 0 || size_t(position) >= m_view.size() || field < 0 || field >= fieldCount())
        return {};
    if (position == m_current && isEditing())
        return fieldtext::toText(m_buffer[field], m_fields[size_t(field)].kind);
    return m_columns[size_t(field)]->text(m_view[size_t(position)]);
}

// Null or invalid input gives null. Strings are parsed as the field's kind, so "abc" for a number
// field throws naming the text and the field. Any other type is normalised to the kind.
QVariant Dataset::toFieldValue(int field, const QVariant& value) const
{
    const FieldKind kind = m_fields[size_t(field)].kind;
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // An emptied text is stored as null: a list that leaves out null names then leaves out
        // emptied ones too.
        if (kind == FieldKind::Text)
            return text.isEmpty() ? QVariant() : value;
        bool ok = false;
        QVariant typed = fieldtext::fromText(text, kind, &ok);
        if (!ok)
            throw DbError(
                u"«%1» не является допустимым значением поля «%2»"_s.arg(text, m_fields[size_t(field)].name));
        return typed;
    }
    return fieldtext::normalise(value, kind);
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    setValue(requireField(field), value);
}

void Dataset::setValue(int field, const QVariant& value)
{
    requireWritable();
    if (field < 0 || field >= fieldCount())
        throw DbError(u"Нет поля с номером %1"_s.arg(field));
    if (isFieldReadOnly(field))
        throw DbError(u"Поле «%1» только для чтения"_s.arg(m_fields[size_t(field)].name));
    // The value is converted before edit(), so a value that fails conversion leaves the dataset in
    // Browse with nothing buffered.
    const QVariant typed = toFieldValue(field, value);
    if (!isEditing())
        edit();
    m_buffer[field] = typed;
    // The field is marked changed even when the new value equals the old one. Only marked fields
    // are written by post().
    m_changed[size_t(field)] = true;
    emitToViews(&Dataset::rowChanged, m_current);
}

void Dataset::setValueAt(int position, int field, const QVariant& value)
{
    requireOpen();
    // The message numbers rows from 1, while positions count from 0.
    if (position < 0 || position >= recordCount())
        throw DbError(u"Нет записи с номером %1"_s.arg(position + 1));
    // Moving first posts or cancels any edit pending on another row, and only then edits the
    // target row.
    setCurrentRow(position);
    setValue(field, value);
}

// ---------------------------------------------------------------------------------------------
// Editing

bool Dataset::isModified() const
{
    return isEditing() && std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end();
}

// Keyed by field name, so fields that share a name collapse to one entry.
QHash<QString, QVariant> Dataset::changedValues() const
{
    QHash<QString, QVariant> values;
    if (!isEditing())
        return values;
    for (size_t f = 0; f < m_changed.size(); ++f) {
        if (m_changed[f])
            values.insert(m_fields[f].name, m_buffer[qsizetype(f)]);
    }
    return values;
}

void Dataset::edit()
{
    requireWritable();
    if (isEditing())
        return;
    requireCurrentRow();
    // The buffer starts as a copy of the stored row. Stored values stay unchanged until post().
    const size_t row = m_view[size_t(m_current)];
    m_buffer.clear();
    for (int f = 0; f < fieldCount(); ++f)
        m_buffer << storedValue(row, f);
    m_changed.assign(m_fields.size(), false);
    m_state = State::Edit;
    Q_EMIT stateChanged(m_state);
}

void Dataset::append()
{
    requireWritable();
    leaveRow();
    // The current row's id is kept so that cancel() can return to it.
    m_insertReturn = m_currentId;
    // The new row goes at the end of storage and at the end of the view, whatever the sort and
    // filter are. It is placed by them only when the view is next rebuilt.
    for (auto& column : m_columns)
        column->appendNull();
    m_rowIds.push_back(m_nextRowId++);
    m_view.push_back(uint32_t(m_rowIds.size() - 1));
    m_buffer.clear();
    for (int f = 0; f < fieldCount(); ++f)
        m_buffer << m_columns[size_t(f)]->value(m_rowIds.size() - 1);
    m_changed.assign(m_fields.size(), false);
    m_state = State::Insert;
    const int position = recordCount() - 1;
    emitToViews(&Dataset::rowInserted, position);
    Q_EMIT stateChanged(m_state);
    setCursor(position);
}

// Without an update table, post() only changes the row in memory. The database is written before
// storage, so when the write throws, the state and the buffer remain and the user can correct the
// row or cancel.
void Dataset::post()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    if (!m_updateTable.isEmpty()) {
        requireConnection();
        // An insert is written even if no field was touched; in that case the row takes its
        // defaults. An edit with no changed field writes nothing.
        if (inserting)
            writeInsert();
        else if (isModified())
            writeUpdate();
    }
    const size_t row = m_view[size_t(m_current)];
    for (int f = 0; f < fieldCount(); ++f)
        m_columns[size_t(f)]->setValue(row, m_buffer[f]);
    m_buffer.clear();
    m_changed.clear();
    // The posted row keeps its view position even when it no longer fits the sort or the filter.
    m_state = State::Browse;
    emitToViews(&Dataset::rowChanged, m_current);
    Q_EMIT stateChanged(m_state);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_buffer.clear();
    m_changed.clear();
    m_state = State::Browse;
    // A cancelled insert removes its row. The cursor then returns to the row that was current at
    // append() if that row is still in view, otherwise to the nearest remaining position.
    // afterScroll is forced because a row was removed.
    if (inserting) {
        const RowId back = m_insertReturn;
        removeViewRow(m_current);
        Q_EMIT stateChanged(m_state);
        const int position = positionOf(back);
        setCursor(position >= 0 ? position : std::min(m_current, recordCount() - 1), true);
    } else {
        // An edit that is cancelled only tells views to re-read the row, which still holds its
        // stored values.
        emitToViews(&Dataset::rowChanged, m_current);
        Q_EMIT stateChanged(m_state);
    }
}

void Dataset::deleteRecord()
{
    requireWritable();
    if (m_view.empty() || m_current < 0)
        return;
    if (m_state == State::Insert) {
        cancel(); // the appended row was never written
        return;
    }
    // Pending changes are dropped, not posted, before the row is deleted.
    if (m_state == State::Edit)
        cancel();
    // The database delete comes before the local removal, so a failed delete leaves the row in
    // place.
    if (!m_updateTable.isEmpty()) {
        requireConnection();
        writeDelete(m_view[size_t(m_current)]);
    }
    const int position = m_current;
    removeViewRow(position);
    // The cursor stays at the same position, now on the next row, or moves to the new last row.
    // For example, deleting position 4 of 5 puts the cursor on 3.
    setCursor(std::min(position, recordCount() - 1), true);
}

// Erases the row from every column and from the row ids, then shifts down every view entry above
// it, so that view entries still index storage. For example, removing storage row 2 turns view
// entries 3 and 5 into 2 and 4.
void Dataset::removeViewRow(int position)
{
    const uint32_t row = m_view[size_t(position)];
    emitToViews(&Dataset::aboutToRemoveRow, position);
    for (auto& column : m_columns)
        column->erase(row);
    m_rowIds.erase(m_rowIds.begin() + row);
    m_view.erase(m_view.begin() + position);
    for (uint32_t& r : m_view) {
        if (r > row)
            --r;
    }
    // The cursor's position is fixed up by the caller; keep it in range meanwhile.
    m_current = std::min(m_current, recordCount() - 1);
    m_currentId = rowId(m_current);
    emitToViews(&Dataset::rowRemoved, position);
}

namespace {

QVariant boundValue(const QVariant& value, FieldKind kind)
{
    // A null is sent as the kind's typed null, so the driver binds it as that column's type.
    return !value.isNull() && value.isValid() ? value : ColumnStore::typedNull(kind);
}

} // namespace

// The key is taken from the stored value, as it was read, not from the buffer. A row without a key
// cannot be found in the table, so it is refused.
QVariant Dataset::storedKey(size_t row, int keyField) const
{
    const QVariant key = storedValue(row, keyField);
    if (key.isNull())
        throw DbError(
            u"У записи нет ключа «%1»: она не может быть записана в «%2»"_s.arg(m_keyField, m_updateTable));
    return key;
}

void Dataset::writeInsert()
{
    const int keyField = requireField(m_keyField);
    QStringList columns;
    QVariantList values;
    for (int f = 0; f < fieldCount(); ++f) {
        // Only fields the user changed are sent, so the table supplies defaults for the rest. A
        // key value typed into the buffer is never sent.
        if (f == keyField || !m_changed[size_t(f)])
            continue; // the database assigns the key
        columns << m_fields[size_t(f)].name;
        values << boundValue(m_buffer[f], m_fields[size_t(f)].kind);
    }
    const QVariant key = m_connection->insertRow(m_updateTable, m_keyField, columns, values);
    // The key that the database assigned replaces the buffer's key, and post() then stores it.
    m_buffer[keyField] = fieldtext::normalise(key, m_fields[size_t(keyField)].kind);
}

void Dataset::writeUpdate()
{
    const int keyField = requireField(m_keyField);
    const size_t row = m_view[size_t(m_current)];
    // The key and the changed columns' values as read: a row that another user changed in those
    // columns, or deleted, since it was read is not found, and is not overwritten. Changes to other
    // columns of the row both survive.
    QStringList assignments;
    // The parameters are the SET values first and then the WHERE values, matching the order of the
    // "?" marks. For example, if Name (read as 'A') and Qty (read as null) changed, the statement
    // is UPDATE [T] SET [Name]=?, [Qty]=? WHERE [Id]=? AND [Name]=? AND [Qty] IS NULL, with the
    // values new name, new qty, id, 'A'.
    QStringList conditions = {Connection::quoteIdentifier(m_keyField) + u"=?"_s};
    QVariantList values;
    QVariantList originals = {storedKey(row, keyField)};
    for (int f = 0; f < fieldCount(); ++f) {
        if (!m_changed[size_t(f)])
            continue;
        const Field& field = m_fields[size_t(f)];
        const QString column = Connection::quoteIdentifier(field.name);
        assignments << column + u"=?"_s;
        values << boundValue(m_buffer[f], field.kind);
        // A changed key is assigned, but the WHERE clause uses only its stored value, through the
        // key condition above.
        if (f == keyField)
            continue;
        const QVariant original = storedValue(row, f);
        if (original.isNull()) {
            conditions << column + u" IS NULL"_s;
        } else {
            conditions << column + u"=?"_s;
            originals << boundValue(original, field.kind); // as read: floats and dates compare exactly
        }
    }
    const QString statement = u"UPDATE "_s + Connection::quoteIdentifier(m_updateTable) + u" SET "_s +
                              assignments.join(u", "_s) + u" WHERE "_s + conditions.join(u" AND "_s);
    requireRowWritten(m_connection->execCounted(statement, values + originals), statement);
}

void Dataset::writeDelete(size_t row)
{
    // By the key alone: deleting a row that someone else changed meanwhile is what the user asked for.
    const QVariant key = storedKey(row, requireField(m_keyField));
    const QString statement = u"DELETE FROM "_s + Connection::quoteIdentifier(m_updateTable) + u" WHERE "_s +
                              Connection::quoteIdentifier(m_keyField) + u"=?"_s;
    requireRowWritten(m_connection->execCounted(statement, {key}), statement);
}

// Only 0 counts as "not written"; counts above 1 pass, as execCounted() may count trigger writes.
// A throw here reaches post() or deleteRecord() before the local state changes.
void Dataset::requireRowWritten(qint64 touched, const QString& statement) const
{
    if (touched == 0)
        throw DbError(u"Запись изменена или удалена другим пользователем после того, как была прочитана. "
                      u"Обновите данные и повторите."_s,
                      statement);
}

// ---------------------------------------------------------------------------------------------
// Sort and filter

namespace {

// Counting sort of rows by ranks[row] (0 … top): one pass to count, one to place, ties in the order
// they come.
void stableSortByRank(std::vector<uint32_t>& rows, const std::vector<quint32>& ranks, quint32 top)
{
    // starts[r + 1] first counts the rows of rank r; the prefix sum then makes starts[r] the first
    // slot of rank r. For example, with rows a, b, c of ranks 1, 0, 1 and top 1, the counts [0, 1,
    // 2] become [0, 1, 3], and the result is b, a, c. Every rank must be at most top.
    std::vector<uint32_t> starts(size_t(top) + 2, 0);
    for (uint32_t row : rows)
        ++starts[ranks[row] + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<uint32_t> sorted(rows.size());
    for (uint32_t row : rows)
        sorted[starts[ranks[row]]++] = row;
    rows.swap(sorted);
}

} // namespace

void Dataset::sortView()
{
    // Always from the loaded order, so that ties keep the order the rows came in whatever was sorted
    // before, and a sort on the same keys gives the same rows every time. Storage rows are in loaded
    // order, so a pass over them restores it without a comparison sort.
    std::vector<bool> inView(m_rowIds.size(), false);
    // Only rows that are in the view are kept; the scan rebuilds them in storage order.
    for (uint32_t row : m_view)
        inView[row] = true;
    m_view.clear();
    for (size_t row = 0; row < inView.size(); ++row) {
        if (inView[row])
            m_view.push_back(uint32_t(row));
    }
    if (m_sort.isEmpty())
        return;
    // Least significant key first: every pass is a stable counting sort of the rows by one key's
    // dense ranks, so an earlier key decides and its ties keep the order of the later keys, down to
    // the loaded order. Ranks compare per distinct value, so no row pair is ever compared.
    std::vector<quint32> ranks(m_rowIds.size(), 0);
    for (auto key = m_sort.crbegin(); key != m_sort.crend(); ++key) {
        const quint32 top = m_columns[size_t(key->field)]->rankRows(m_view, ranks);
        if (key->order == Qt::DescendingOrder) {
            for (uint32_t row : m_view)
                ranks[row] = top - ranks[row]; // nulls last
        }
        stableSortByRank(m_view, ranks, top);
    }
}

void Dataset::setSort(const QList<SortKey>& keys)
{
    // Every key is checked before anything changes. While the dataset is closed, keys beyond the
    // field count are accepted and dropped at the next open.
    for (const SortKey& key : keys) {
        if (key.field < 0 || (isOpen() && key.field >= fieldCount()))
            throw DbError(u"Нет поля с номером %1 для сортировки"_s.arg(key.field));
    }
    if (!isOpen()) {
        m_sort = keys;
        return;
    }
    leaveRow();
    m_sort = keys;
    emitToViews(&Dataset::aboutToReorder);
    sortView();
    // The cursor is in place before views hear of the new order, so that they read a valid row.
    const bool moved = placeCursor(keptPosition(m_currentId));
    emitToViews(&Dataset::reordered);
    if (moved)
        Q_EMIT afterScroll();
}

// The view starts from all storage rows. The filter text applies only while filtering is on, but
// field conditions always apply; the sort comes last.
void Dataset::collectView()
{
    // Condition by condition over all the rows rather than row by row: each condition is evaluated
    // column-wise where it can be (see FilterExpression::select).
    m_view.resize(m_rowIds.size());
    std::iota(m_view.begin(), m_view.end(), 0u);
    const ColumnAccess columns(*this);
    if (m_filtered && m_filter)
        m_filter->select(columns, m_view);
    for (const auto& condition : m_conditions)
        condition.second->select(columns, m_view);
    sortView();
}

void Dataset::rebuildView(RowId keep)
{
    emitToViews(&Dataset::aboutToReset);
    collectView();
    // When the kept row is filtered out, the cursor moves to the first row, or to -1 when the view
    // is empty.
    const bool moved = placeCursor(keptPosition(keep));
    emitToViews(&Dataset::reset);
    if (moved)
        Q_EMIT afterScroll();
}

void Dataset::setFilterText(const QString& text)
{
    // While the dataset is closed, the text is only stored; finishOpen() parses it and drops it if
    // it fails.
    if (!isOpen()) {
        m_filterText = text;
        return;
    }
    std::shared_ptr<FilterExpression> parsed;
    // Parsing comes first, so a text that fails throws before the text, the filter or a pending
    // edit changes. The parsed filter is kept even while filtering is off, and it is used once
    // filtering is switched on.
    if (!text.trimmed().isEmpty())
        parsed = FilterExpression::parse(text, [this](const QString& name) { return fieldIndex(name); });
    leaveRow();
    m_filterText = text;
    m_filter = parsed;
    if (m_filtered)
        rebuildView(m_currentId);
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    if (isOpen())
        leaveRow();
    m_filtered = on;
    if (isOpen())
        rebuildView(m_currentId);
}

void Dataset::setFieldCondition(int field, const QString& condition)
{
    // Field indexes beyond the field count are checked only while the dataset is open. When it is
    // closed, the text is stored and reparseConditions() checks it at the next open.
    if (field < 0 || (isOpen() && field >= fieldCount()))
        throw DbError(u"Нет поля с номером %1"_s.arg(field));
    const QString trimmed = condition.trimmed();
    std::shared_ptr<FilterExpression> parsed;
    if (!trimmed.isEmpty() && isOpen())
        parsed = FilterExpression::fieldCondition(field, m_fields[size_t(field)].kind, trimmed);
    if (isOpen())
        leaveRow();
    // Each field has at most one condition: a new text replaces the old one, and an empty text
    // just removes it.
    std::erase_if(m_conditionTexts, [field](const auto& c) { return c.first == field; });
    std::erase_if(m_conditions, [field](const auto& c) { return c.first == field; });
    if (!trimmed.isEmpty()) {
        m_conditionTexts.emplace_back(field, trimmed);
        if (parsed)
            m_conditions.emplace_back(field, parsed);
    }
    if (isOpen())
        rebuildView(m_currentId);
}

QString Dataset::fieldCondition(int field) const
{
    // Returns the trimmed text as it was stored, or an empty string when the field has no
    // condition.
    for (const auto& [f, text] : m_conditionTexts) {
        if (f == field)
            return text;
    }
    return {};
}

void Dataset::clearFieldConditions()
{
    if (m_conditionTexts.empty())
        return;
    if (isOpen())
        leaveRow();
    m_conditionTexts.clear();
    m_conditions.clear();
    if (isOpen())
        rebuildView(m_currentId);
}

// ---------------------------------------------------------------------------------------------

void Dataset::disableControls()
{
    // Disabling is counted, so nested disable and enable pairs work.
    ++m_disableCount;
}

void Dataset::enableControls()
{
    // An enable without a matching disable is ignored. Only the outermost enable makes views
    // rebuild, through one reset pair emitted directly.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        Q_EMIT aboutToReset();
        Q_EMIT reset();
    }
}
