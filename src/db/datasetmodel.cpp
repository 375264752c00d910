/*
 * Adapts a Dataset to Qt's table-model protocol by turning each pair of dataset view signals into
 * the matching begin/end calls, with the cached row count, column count and field names changing
 * only between them. Reads go straight to the dataset by position; setData goes through setValueAt
 * and reports a DbError through editRefused. A sort becomes a layout change: beginReorder records
 * the persistent indexes with their row ids, and endReorder moves them to the rows' new positions.
 */
#include "db/datasetmodel.h"

#include "db/dberror.h"

#include <QHash>
#include <algorithm>

// The counts are taken once here; afterwards only dataset signals and presetFields change them.
DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_rowCount(dataset->recordCount()),
      m_columnCount(dataset->fieldCount()), m_fieldNames(dataset->fieldNames())
{
    connectDataset();
}

void DatasetModel::connectDataset()
{
    connect(m_dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_dataset, &Dataset::reset, this, [this] {
        // Columns are re-read only while the dataset is open, so after a close the view keeps its
        // last columns with zero rows.
        m_rowCount = m_dataset->recordCount();
        if (m_dataset->isOpen()) {
            m_columnCount = m_dataset->fieldCount();
            m_fieldNames = m_dataset->fieldNames();
        }
        endResetModel();
    });
    connect(m_dataset, &Dataset::aboutToReorder, this, &DatasetModel::beginReorder);
    connect(m_dataset, &Dataset::reordered, this, &DatasetModel::endReorder);
    connect(m_dataset, &Dataset::rowChanged, this, [this](int position) {
        // An out-of-range position or a model without columns would give invalid indexes, so the
        // signal is dropped.
        if (position >= 0 && position < m_rowCount && m_columnCount > 0)
            Q_EMIT dataChanged(index(position, 0), index(position, m_columnCount - 1));
    });
    connect(m_dataset, &Dataset::rowInserted, this, [this](int position) {
        beginInsertRows({}, position, position);
        // Qt needs the reported count to change between beginInsertRows and endInsertRows.
        ++m_rowCount;
        endInsertRows();
    });
    connect(m_dataset, &Dataset::aboutToRemoveRow, this,
            [this](int position) { beginRemoveRows({}, position, position); });
    connect(m_dataset, &Dataset::rowRemoved, this, [this] {
        // beginRemoveRows already ran on aboutToRemoveRow, so only the count drop and the end call
        // remain.
        --m_rowCount;
        endRemoveRows();
    });
}

// Persistent indexes (a view's current and selected cells) follow their rows by row id.
void DatasetModel::beginReorder()
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // This runs before the dataset reorders, while rowId() still maps the old positions; each id
    // sits at the same list index as its persistent index.
    m_reorderFrom = persistentIndexList();
    m_reorderIds.clear();
    for (const QModelIndex& index : std::as_const(m_reorderFrom))
        m_reorderIds << m_dataset->rowId(index.row());
}

void DatasetModel::endReorder()
{
    if (!m_reorderFrom.isEmpty()) {
        // For example, a selected cell at row 2, column 3 whose row id now sits at position 0
        // moves to (0, 3); an id no longer among the rows gives an invalid index.
        QHash<Dataset::RowId, int> positions;
        positions.reserve(m_rowCount);
        for (int row = 0; row < m_rowCount; ++row)
            positions.insert(m_dataset->rowId(row), row);
        QModelIndexList to;
        to.reserve(m_reorderFrom.size());
        for (qsizetype i = 0; i < m_reorderFrom.size(); ++i) {
            const int row = positions.value(m_reorderIds[i], -1);
            to << (row >= 0 ? index(row, m_reorderFrom[i].column()) : QModelIndex());
        }
        changePersistentIndexList(m_reorderFrom, to);
    }
    m_reorderFrom.clear();
    m_reorderIds.clear();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool DatasetModel::isCell(const QModelIndex& index) const
{
    // Views ask about invalid indexes routinely: that is not an error worth a warning.
    return index.isValid() && index.model() == this && index.row() < m_rowCount &&
           index.column() < std::min(m_columnCount, m_dataset->fieldCount());
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return {};
    const int row = index.row();
    const int field = index.column();
    const FieldKind kind = m_dataset->field(field).kind;
    switch (role) {
    case Qt::DisplayRole:
        // A Boolean shows as a check box only: its "True"/"False" text would print over it.
        return kind == FieldKind::Boolean ? QVariant() : QVariant(m_dataset->textAt(row, field));
    case Qt::EditRole:
        return m_dataset->valueAt(row, field);
    case Qt::CheckStateRole:
        if (kind != FieldKind::Boolean)
            return {};
        return m_dataset->valueAt(row, field).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (kind == FieldKind::Integer || kind == FieldKind::Number)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() carries the editable switch and both read-only marks, so this one check refuses all
    // of them.
    if (!isCell(index) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = index.column();
    const FieldKind kind = m_dataset->field(field).kind;
    QVariant typed;
    if (role == Qt::CheckStateRole && kind == FieldKind::Boolean) {
        // Only Qt::Checked stores true; PartiallyChecked stores false.
        typed = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole) {
        // Editor text is parsed for the field's kind, so "12,5" becomes 12.5 in a Number field;
        // text that does not parse is refused without editRefused.
        if (value.typeId() == QMetaType::QString) {
            bool ok = false;
            typed = fieldtext::fromText(value.toString(), kind, &ok);
            if (!ok)
                return false;
        } else {
            typed = value;
        }
    } else {
        return false;
    }
    try {
        // Moving the cursor may post the row left behind; a DbError from that post or from the
        // value is turned into editRefused and a false result.
        m_dataset->setValueAt(index.row(), field, typed);
    } catch (const DbError& error) {
        Q_EMIT editRefused(error.text());
        return false;
    }
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int field = index.column();
    if (m_editable && field < m_dataset->fieldCount() && !m_dataset->isReadOnly() &&
        !m_dataset->isFieldReadOnly(field)) {
        result |= Qt::ItemIsEditable;
        // Checkable lets a view toggle the box and send CheckStateRole to setData.
        if (m_dataset->field(field).kind == FieldKind::Boolean)
            result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columnCount)
        return {};
    return title(section);
}

void DatasetModel::presetFields(const QStringList& names)
{
    // Skipping an unchanged list avoids a reset, so the view keeps its column state.
    if (m_dataset->isOpen() || names == m_fieldNames)
        return;
    beginResetModel();
    m_fieldNames = names;
    m_columnCount = int(names.size());
    m_rowCount = 0;
    endResetModel();
}

void DatasetModel::setTitle(int field, const QString& title)
{
    // Titles are kept for fields that do not exist yet and show once those fields appear; only a
    // visible column gets headerDataChanged.
    m_titles.insert(field, title);
    if (field >= 0 && field < m_columnCount)
        Q_EMIT headerDataChanged(Qt::Horizontal, field, field);
}

QString DatasetModel::title(int field) const
{
    const QString own = m_titles.value(field);
    // An empty title counts as none, so setting one restores the field name.
    if (!own.isEmpty())
        return own;
    return field >= 0 && field < m_fieldNames.size() ? m_fieldNames[field] : QString();
}

void DatasetModel::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    // An empty role list means every role may have changed, so views redraw every cell.
    if (m_rowCount > 0 && m_columnCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1), {});
}
