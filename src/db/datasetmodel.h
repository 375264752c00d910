#pragma once

#include "db/dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QModelIndexList>

// Shows a Dataset to a view: one model row per dataset position, one model column per field, in the
// dataset's current sort and filter. Sorting arrives as a layout change (VerticalSortHint) and
// filtering as a reset with the column count unchanged, so a view keeps its column widths, hidden
// and moved columns through both. The view's current row and the dataset's cursor are kept the same
// row by DataGrid (src/ui).
//
// Roles: DisplayRole gives the field text (dates dd.MM.yyyy, Booleans as no text: a view draws a
// check box from CheckStateRole); EditRole the typed value; TextAlignmentRole right-aligns numbers.
// Booleans are also checkable when editable. setData parses text with fieldtext::fromText for the
// field's kind (an invalid text is refused) and puts the dataset's row into edit, posting the row the
// cursor leaves. Per-row colours are not decided here: DataGrid asks its painting hook.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column titles; a field without a title shows its name.
    void setTitle(int field, const QString& title);
    QString title(int field) const;
    // The fields as views know them: the dataset's, or the last it had while it is closed.
    const QStringList& fieldNames() const { return m_fieldNames; }
    // Columns for a dataset that has not been opened yet, so that a view can show its titles before
    // the first rows are read. Ignored while the dataset is open.
    void presetFields(const QStringList& names);
    // Read-only for in-place editing (the dataset's own read-only marks count too).
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

Q_SIGNALS:
    // setData() was refused by the dataset (a post of the row left behind failed, a read-only
    // dataset): the text to show. Errors must not cross the view's event handling as exceptions.
    void editRefused(const QString& text);

private:
    void connectDataset();
    bool isCell(const QModelIndex& index) const; // valid, in range, and the dataset has the field
    void beginReorder();
    void endReorder();
    Dataset* m_dataset;
    QHash<int, QString> m_titles;
    bool m_editable = false;
    // What views were last told: counts change only inside the matching begin/end signals, and a
    // closed dataset keeps its last fields so that views keep their column state.
    int m_rowCount = 0;
    int m_columnCount = 0;
    QStringList m_fieldNames;
    QModelIndexList m_reorderFrom;
    QList<Dataset::RowId> m_reorderIds;
};
