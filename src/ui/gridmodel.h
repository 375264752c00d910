#pragma once

#include "db/datasetmodel.h"

#include <QSet>

// The dataset model as a grid shows it: a grid's own read-only columns are not editable even when
// the dataset and the model allow editing.
class GridModel : public DatasetModel
{
    Q_OBJECT
public:
    explicit GridModel(Dataset* dataset, QObject* parent = nullptr);

    void setFieldReadOnly(int field, bool readOnly);
    bool isFieldReadOnly(int field) const { return m_readOnlyFields.contains(field); }

    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QSet<int> m_readOnlyFields;
};
