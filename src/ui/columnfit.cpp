#include "ui/columnfit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace columnfit {

QList<int> fit(int available, const QList<Column>& columns, int minimum)
{
    const int n = int(columns.size());
    QList<int> widths(n, 0);
    QList<double> exact(n, 0.0);
    QList<bool> free(n, false);
    for (int i = 0; i < n; ++i)
        free[i] = columns[i].visible;

    auto weightOf = [&](int i) { return columns[i].weight > 0 ? columns[i].weight : 1.0; };
    auto leastOf = [&](int i) {
        return columns[i].maximum > 0 ? std::min(columns[i].least, columns[i].maximum) : columns[i].least;
    };
    // A grid too narrow for all the least widths shares its width by weight alone.
    int leastSum = 0;
    for (int i = 0; i < n; ++i)
        leastSum += columns[i].visible ? leastOf(i) : 0;
    const bool keepLeast = leastSum <= available;
    auto over = [&](int i) { return columns[i].maximum > 0 && exact[i] > columns[i].maximum; };
    auto under = [&](int i) { return keepLeast && exact[i] < leastOf(i); };

    double remaining = std::max(0, available);
    // Each round shares the remaining room among the free columns by weight, then holds the
    // columns that leave their bounds: those above their maximum when they overshoot by more than
    // the others fall short (the share of the rest can then only grow), else those below their
    // least. Each round holds at least one column or ends, so this runs at most n times.
    for (bool held = true; held;) {
        held = false;
        double totalWeight = 0;
        for (int i = 0; i < n; ++i) {
            if (free[i])
                totalWeight += weightOf(i);
        }
        if (totalWeight <= 0)
            break;
        double excess = 0;
        double shortfall = 0;
        for (int i = 0; i < n; ++i) {
            if (!free[i])
                continue;
            exact[i] = remaining * weightOf(i) / totalWeight;
            if (over(i))
                excess += exact[i] - columns[i].maximum;
            else if (under(i))
                shortfall += leastOf(i) - exact[i];
        }
        const bool holdMaxima = excess >= shortfall;
        for (int i = 0; i < n; ++i) {
            if (!free[i] || !(holdMaxima ? over(i) : under(i)))
                continue;
            exact[i] = holdMaxima ? columns[i].maximum : leastOf(i);
            free[i] = false;
            remaining -= exact[i];
            held = true;
        }
    }

    int assigned = 0;
    QList<int> byRemainder;
    for (int i = 0; i < n; ++i) {
        if (!columns[i].visible)
            continue;
        widths[i] = int(std::floor(exact[i]));
        assigned += widths[i];
        if (columns[i].maximum <= 0 || widths[i] < columns[i].maximum)
            byRemainder.append(i);
    }
    std::stable_sort(byRemainder.begin(), byRemainder.end(),
                     [&](int a, int b) { return exact[a] - widths[a] > exact[b] - widths[b]; });
    for (int i : byRemainder) {
        if (assigned >= available)
            break;
        ++widths[i];
        ++assigned;
    }
    for (int i = 0; i < n; ++i) {
        if (columns[i].visible)
            widths[i] = std::max(widths[i], minimum);
    }
    return widths;
}

} // namespace columnfit
