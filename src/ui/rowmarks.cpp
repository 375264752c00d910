#include "ui/rowmarks.h"

#include <algorithm>

void RowMarks::setMarked(Dataset::RowId id, bool marked)
{
    if (marked)
        m_ids.insert(id);
    else
        m_ids.remove(id);
}

void RowMarks::setRangeMarked(const Dataset& dataset, int from, int to, bool marked)
{
    const int first = std::max(0, std::min(from, to));
    const int last = std::min(dataset.recordCount() - 1, std::max(from, to));
    for (int position = first; position <= last; ++position)
        setMarked(dataset.rowId(position), marked);
}

void RowMarks::markAll(const Dataset& dataset)
{
    setRangeMarked(dataset, 0, dataset.recordCount() - 1, true);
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
