/*
 * Computes the sort keys after a column title click: a plain click replaces the keys, an added
 * click edits them in place.
 */
#include "ui/gridsort.h"

namespace gridsort {

namespace {
Qt::SortOrder reversed(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}
} // namespace

QList<Dataset::SortKey> afterTitleClick(const QList<Dataset::SortKey>& keys, int field, bool addToSort)
{
    const auto it =
        std::find_if(keys.begin(), keys.end(), [field](const auto& key) { return key.field == field; });
    const bool sorted = it != keys.end();
    if (!addToSort)
        return {{field, sorted ? reversed(it->order) : Qt::AscendingOrder}};
    QList<Dataset::SortKey> result = keys;
    // For example, keys (2 ascending, 5 descending) and an added click on 5 give (2 ascending, 5
    // ascending). A plain click on 5 gives (5 ascending).
    if (sorted)
        result[it - keys.begin()].order = reversed(it->order);
    else
        result.append({field, Qt::AscendingOrder});
    return result;
}

} // namespace gridsort
