/*
 * Adds per-column read-only flags on top of DatasetModel: flags() removes editing and user
 * checking for every column listed in m_readOnlyFields.
 */
#include "ui/gridmodel.h"

GridModel::GridModel(Dataset* dataset, QObject* parent) : DatasetModel(dataset, parent) {}

void GridModel::setFieldReadOnly(int field, bool readOnly)
{
    if (readOnly == isFieldReadOnly(field))
        return;
    if (readOnly)
        m_readOnlyFields.insert(field);
    else
        m_readOnlyFields.remove(field);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = DatasetModel::flags(index);
    // Invalid indexes keep the base flags.
    if (index.isValid() && isFieldReadOnly(index.column()))
        result &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return result;
}
