#include "ui/rowmarks.h"

void RowMarks::setMarked(Dataset::RowId id, bool marked)
{
    if (marked)
        m_ids.insert(id);
    else
        m_ids.remove(id);
}

QList<Dataset::RowId> RowMarks::inScreenOrder(const Dataset& dataset) const
{
    QList<Dataset::RowId> result;
    if (m_ids.isEmpty())
        return result;
    // One pass over the positions: marks are usually few, but positionOf per mark would make the
    // order depend on a sort of positions anyway, and a pass over 100,000 ids is cheap.
    const int count = dataset.recordCount();
    for (int position = 0; position < count && result.size() < m_ids.size(); ++position) {
        const Dataset::RowId id = dataset.rowId(position);
        if (m_ids.contains(id))
            result.append(id);
    }
    return result;
}
