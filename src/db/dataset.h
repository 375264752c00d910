#pragma once

#include "fieldkind.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class FilterExpression;

// A static client-side rowset: the stand-in for the original's query datasets and in-memory tables.
//
// open() reads every row of the command text at once; afterwards sorting, filtering, navigation and
// editing work on the rows in memory. Rows are addressed in two ways:
//  - a *position*: 0-based index among the rows that pass the filter, in the current sort order
//    (what a grid shows);
//  - a *row id*: a stable identity of an in-memory row that survives sorting and filtering
//    (bookmarks and row marks use it). Row ids are renewed by every open().
// The current row ("cursor") is a position, kept on the same row id through sort and filter
// whenever that row still passes.
//
// Editing: edit()/append() start the edit or insert state; setValue() on a browsed row starts edit()
// itself. post() writes the changed columns to the update table (setUpdateTable) by its key, with
// bound parameters; a new row's key comes back from the database. A refused post throws DbError and
// leaves the row in its edit state with the typed values. Without an update table, edits stay in
// memory (the in-memory tables of the program).
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    struct Field
    {
        QString name;
        FieldKind kind = FieldKind::Text;
    };
    struct SortKey
    {
        int field = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortKey&) const = default;
    };
    using RowId = qint64;

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }
    void setCommandText(const QString& text);
    QString commandText() const { return m_commandText; }
    // Table (or updatable view) written by post() and deleteRecord(), and its integer key column.
    void setUpdateTable(const QString& table, const QString& keyField);

    // Reads every row of the command text. Throws DbError (and stays closed) when the query fails.
    // A non-empty result puts the cursor on its first row and emits afterScroll.
    void open();
    // Opens on rows given directly (tests, in-memory tables fed by other means).
    void openWith(const QList<Field>& fields, const QList<QVariantList>& rows);
    void close();
    bool isOpen() const { return m_state != State::Inactive; }

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    const Field& field(int index) const { return m_fields[size_t(index)]; }
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const; // -1 when absent
    int requireField(const QString& name) const; // throws DbError when absent

    // Rows that pass the filter, and the cursor among them.
    int recordCount() const { return int(m_view.size()); }
    int totalRecordCount() const; // before the filter
    bool isEmpty() const { return m_view.empty(); }
    int currentRow() const { return m_current; } // -1 when empty
    int recNo() const { return m_current + 1; }  // 1-based, 0 when empty
    bool bof() const { return m_current <= 0; }
    bool eof() const { return m_current < 0 || m_current >= recordCount() - 1; }
    void first();
    void prior();
    void next();
    void last();
    void moveBy(int distance);
    void setCurrentRow(int position);
    // Moves to the first row (in current order) whose field equals value (exact match, by kind).
    bool locate(const QString& field, const QVariant& value);

    RowId rowId(int position) const;
    int positionOf(RowId id) const; // -1 when filtered out or gone
    RowId bookmark() const { return m_current < 0 ? -1 : rowId(m_current); }
    bool gotoBookmark(RowId id);

    // Values of the current row (the edit buffer while editing) and of any position.
    QVariant value(const QString& field) const;
    QVariant value(int field) const;
    QVariant valueAt(int position, int field) const;
    QString text(const QString& field) const; // fieldtext::toText of value()
    QString textAt(int position, int field) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    // Changes a value of the current row; a browsed row goes into the edit state first.
    void setValue(const QString& field, const QVariant& value);
    void setValue(int field, const QVariant& value);
    void setValueAt(int position, int field, const QVariant& value); // moves the cursor there first

    // States.
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    void edit();
    void append();
    void post();
    void cancel();
    // Deletes the current row from the update table (when set) and from memory.
    void deleteRecord();
    bool isFieldReadOnly(int field) const;
    void setFieldReadOnly(int field, bool readOnly);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // In-memory sort by several fields, stable; nulls first in ascending order.
    void setSort(const QList<SortKey>& keys);
    QList<SortKey> sort() const { return m_sort; }

    // In-memory filter from a filter text (see filterexpression.h). The text is parsed when set;
    // a text that does not parse throws DbError and leaves the filter as it was.
    void setFilterText(const QString& text);
    QString filterText() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // Per-field conditions of a grid's filter row ("abc" contains, "=5", ">3", "<>x" …), combined
    // with the filter text by "and". An empty condition removes the field's condition. Throws
    // DbError for a condition that does not parse.
    void setFieldCondition(int field, const QString& condition);
    QString fieldCondition(int field) const;
    void clearFieldConditions();

    // While controls are disabled no signal reaches views; enabling emits one reset.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

Q_SIGNALS:
    void afterOpen();
    void afterClose();
    // The current row changed (another row, or the same position after a reload).
    void afterScroll();
    void stateChanged(Dataset::State state);
    // Views: everything changed (open, close, filter) …
    void aboutToReset();
    void reset();
    // … the order changed (sort) …
    void aboutToReorder();
    void reordered();
    // … one row's values changed …
    void rowChanged(int position);
    // … a row was appended at the end, or removed.
    void rowInserted(int position);
    void aboutToRemoveRow(int position);
    void rowRemoved(int position);

private:
    struct Column;
    void requireOpen() const;
    void requireBrowse(const char* operation) const;
    void rebuildView(RowId keep);
    void setCursor(int position, bool forceSignal = false);
    QVariant storedValue(size_t row, int field) const;
    void storeValue(size_t row, int field, const QVariant& value);
    size_t appendStorageRow();
    void removeStorageRow(size_t row);
    void writeInsert();
    void writeUpdate();
    bool signalsAllowed() const { return m_disableCount == 0; }
    bool passes(size_t row) const;
    int compareRows(size_t a, size_t b) const;

    Connection* m_connection = nullptr;
    QString m_commandText;
    QString m_updateTable;
    QString m_keyField;
    State m_state = State::Inactive;
    bool m_readOnly = false;

    std::vector<Field> m_fields;
    std::vector<std::unique_ptr<Column>> m_columns; // one per field, typed storage
    std::vector<RowId> m_rowIds;                    // storage row -> id
    RowId m_nextRowId = 1;
    std::vector<uint32_t> m_view; // positions -> storage rows
    int m_current = -1;

    // Edit buffer of the current row.
    QVariantList m_buffer;
    std::vector<bool> m_changed;
    size_t m_editRow = 0;
    std::vector<bool> m_fieldReadOnly;

    QList<SortKey> m_sort;
    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<FilterExpression> m_filter;
    std::vector<std::pair<int, QString>> m_conditionTexts;
    std::vector<std::pair<int, std::shared_ptr<FilterExpression>>> m_conditions;
    int m_disableCount = 0;
    bool m_pendingReset = false;
};
