#pragma once

#include "db/dataset.h"

// What a click on a column title does to the sort keys of a grid.
//  - a plain click on a column that is not sorted: that column alone, ascending;
//  - a plain click on a sorted column: that column alone, in the reverse of its direction;
//  - Ctrl+click on a column that is not sorted: appended as the last key, ascending;
//  - Ctrl+click on a sorted column: its direction reversed in place, the order of keys unchanged.
namespace gridsort {

QList<Dataset::SortKey> afterTitleClick(const QList<Dataset::SortKey>& keys, int field, bool addToSort);

} // namespace gridsort
