#pragma once

#include "db/dataset.h"

#include <QSet>

// The rows a user has marked in a grid, kept by row id so that marks survive sorting and
// filtering. Marks on rows that the filter hides are kept (they come back when the filter is
// lifted) but are not read: a grid's marked rows are the marked rows on screen.
class RowMarks
{
public:
    bool isMarked(Dataset::RowId id) const { return m_ids.contains(id); }
    void setMarked(Dataset::RowId id, bool marked);
    void toggle(Dataset::RowId id) { setMarked(id, !isMarked(id)); }
    void clear() { m_ids.clear(); }
    // Marks or unmarks the rows at the positions from `from` to `to` (either order, both included).
    void setRangeMarked(const Dataset& dataset, int from, int to, bool marked);
    // Marks every row that passes the dataset's filter.
    void markAll(const Dataset& dataset);
    bool isEmpty() const { return m_ids.isEmpty(); }

    // The marked rows that pass the dataset's filter, in the order they stand (current sort).
    QList<Dataset::RowId> inScreenOrder(const Dataset& dataset) const;

private:
    QSet<Dataset::RowId> m_ids;
};
