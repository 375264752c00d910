#pragma once

#include "db/fieldkind.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ColumnStore;
class Connection;
class FilterExpression;

// A static client-side rowset: the program's query datasets and in-memory tables.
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
// itself. post() writes the changed columns to the update table (setUpdateTable) with bound
// parameters, finding the row by its key and the changed columns' values as they were read; a new
// row's key comes back from the database. When no row is found (another user changed one of those
// columns or deleted the row since it was read) the post is refused; deleteRecord() finds its row by
// the key alone and is refused likewise when the row is gone. A refused post throws DbError and
// leaves the row in its edit state with the typed values. Without an update table, edits stay in
// memory (the in-memory tables of the program). Moving the cursor (navigation, locate, sort, filter)
// first posts a changed row and drops an appended row that was never changed; when that post is
// refused the cursor stays. An emptied text is stored as null. A posted row keeps its position until
// the next sort or filter, even when it no longer fits them.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };
    Q_ENUM(State)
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
    // A non-empty result puts the cursor on its first row and emits afterScroll. Does nothing when
    // already open (close() first to read again). Sort, filter text and field conditions carry over
    // to the new rows as far as their fields still exist; a filter text or field condition that no
    // longer parses is dropped and reported by filterDropped.
    void open();
    // Opens on rows given directly (tests, in-memory tables fed by other means); reopens when open.
    // Sort and filter carry over as with open().
    void openWith(const QList<Field>& fields, const QList<QVariantList>& rows);
    void close();
    bool isOpen() const { return m_state != State::Inactive; }

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    const Field& field(int index) const { return m_fields[size_t(index)]; }
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const;   // -1 when absent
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
    // Moves to the first row (in current order) whose field equals value (exact match, by kind: 12
    // and "12" both find an integer 12; texts case-sensitively; a null value finds a null cell).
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
    // Changes a value of the current row; a browsed row goes into the edit state first. A text for a
    // non-text field is read with fieldtext::fromText. Throws DbError on an empty or read-only set, a
    // read-only field, or a text that is no value of the field's kind.
    void setValue(const QString& field, const QVariant& value);
    void setValue(int field, const QVariant& value);
    void setValueAt(int position, int field, const QVariant& value); // moves the cursor there first

    // States.
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Whether the row being edited has changed values.
    bool isModified() const;
    // The changed fields of the row being edited and their new values; empty when nothing changed.
    // A window keeps them to type them in again when a save that included them was undone.
    QHash<QString, QVariant> changedValues() const;
    void edit();
    void append();
    void post();
    void cancel();
    // Deletes the current row from the update table (when set) and from memory; a pending edit goes
    // with it, an appended row is just cancelled. Nothing happens on an empty set.
    void deleteRecord();
    // Both emit readOnlyChanged when they change something, so that controls can enable their
    // edit commands at once.
    bool isFieldReadOnly(int field) const;
    void setFieldReadOnly(int field, bool readOnly);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // In-memory sort by several fields, each with its direction; nulls first in ascending order.
    // Always sorts from the loaded order, so rows that tie keep the order they were read in. Texts
    // compare case-insensitively in Russian collation.
    void setSort(const QList<SortKey>& keys);
    QList<SortKey> sort() const { return m_sort; }

    // In-memory filter from a filter text (see filterexpression.h). The text is parsed when set;
    // a text that does not parse throws DbError and leaves the filter as it was.
    void setFilterText(const QString& text);
    QString filterText() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // Per-field conditions of a grid's filter row ("abc" contains, "=5", ">3", "<>x" …), combined
    // with the filter text by "and"; they apply whether or not the filter text is switched on. An empty
    // condition removes the field's condition. Throws DbError for a condition that does not parse.
    void setFieldCondition(int field, const QString& condition);
    QString fieldCondition(int field) const;
    void clearFieldConditions();

    // While controls are disabled no view signal (reset, reorder, row signals) is sent; the last
    // enableControls() emits one reset. afterScroll, stateChanged and the open/close signals still go.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

Q_SIGNALS:
    void afterOpen();
    void afterClose();
    // The current row changed (another row, or the same position after a reload).
    void afterScroll();
    void stateChanged(Dataset::State state);
    // setReadOnly or setFieldReadOnly changed what may be edited.
    void readOnlyChanged();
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
    // An open (open() or openWith()) dropped a filter text or a grid's field condition that the new
    // fields no longer allow: a field it names is gone, or its value is no value of the field's new
    // kind. The open itself succeeds and shows more rows than the user asked for, so a window should
    // say so. Sent once per dropped text, after the open's own signals (afterOpen, afterScroll);
    // `condition` is the text as it was set, `reason` the error it now gives.
    void filterDropped(const QString& condition, const QString& reason);

private:
    struct ColumnAccess;
    void requireOpen() const;
    void requireWritable() const;
    void requireCurrentRow() const;
    Connection& requireConnection() const;
    // Opens on loaded fields and columns of rowCount rows: gives the rows new ids, re-applies filter
    // and sort, emits the open signals.
    void finishOpen(std::vector<Field> fields, std::vector<std::unique_ptr<ColumnStore>> columns,
                    size_t rowCount);
    // Rows that pass the filter, sorted; a reset for views; the cursor stays on `keep` if it passes.
    void rebuildView(RowId keep);
    void collectView(); // the rows that pass, in sort order
    void sortView();
    // Moves the cursor without a signal; true when the current row or its position changed.
    bool placeCursor(int position);
    void setCursor(int position, bool forceSignal = false);
    int keptPosition(RowId keep) const; // its position, else the first row, else -1
    // Before the cursor moves: a changed row is posted, an untouched appended row discarded.
    void leaveRow();
    QVariant storedValue(size_t row, int field) const;
    QVariant toFieldValue(int field, const QVariant& value) const; // throws DbError for invalid text
    void removeViewRow(int position);
    void writeInsert();
    void writeUpdate();
    void writeDelete(size_t row);
    // Throws the refusal that the row is no longer as it was read when a write touched no row.
    void requireRowWritten(qint64 touched, const QString& statement) const;
    QVariant storedKey(size_t row, int keyField) const;
    bool signalsAllowed() const { return m_disableCount == 0; }
    template <typename Signal, typename... Args> void emitToViews(Signal signal, Args... args);
    // Parses the field conditions again for new fields; what no longer parses goes to `dropped` as
    // (condition, reason).
    void reparseConditions(std::vector<std::pair<QString, QString>>& dropped);

    Connection* m_connection = nullptr;
    QString m_commandText;
    QString m_updateTable;
    QString m_keyField;
    State m_state = State::Inactive;
    bool m_readOnly = false;

    std::vector<Field> m_fields;
    std::vector<std::unique_ptr<ColumnStore>> m_columns; // one per field, typed storage
    std::vector<RowId> m_rowIds;                         // storage row -> id
    RowId m_nextRowId = 1;
    std::vector<uint32_t> m_view; // positions -> storage rows
    int m_current = -1;
    RowId m_currentId = -1;

    // Edit buffer of the current row.
    QVariantList m_buffer;
    std::vector<bool> m_changed;
    RowId m_insertReturn = -1; // where cancelling an append goes back to
    std::vector<bool> m_fieldReadOnly;

    QList<SortKey> m_sort;
    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<FilterExpression> m_filter;
    std::vector<std::pair<int, QString>> m_conditionTexts;
    std::vector<std::pair<int, std::shared_ptr<FilterExpression>>> m_conditions;
    int m_disableCount = 0;
};
