#pragma once

#include <QList>

// Proportional column widths: the pure arithmetic behind a grid whose columns fill its width.
namespace columnfit {

struct Column
{
    double weight = 0;   // the column's share; 0 or less counts as 1
    int maximum = 0;     // logical pixels; 0 = no maximum
    bool visible = true; // hidden columns take no room and get width 0
    int least = 0;       // logical pixels the column should get at least; 0 = none; the maximum wins
};

// Splits `available` pixels over the visible columns in proportion to their weights, each column
// within its maximum and, when all of them fit into `available`, not below its `least`: a column
// that would leave its bounds is held at the bound and the difference is shared among the others,
// repeatedly. Rounding leftovers go one pixel each to the largest
// remainders, so the widths add up to `available` exactly, unless every visible column sits at
// its maximum (then the sum is smaller). Never less than `minimum` per visible column.
QList<int> fit(int available, const QList<Column>& columns, int minimum = 8);

} // namespace columnfit
