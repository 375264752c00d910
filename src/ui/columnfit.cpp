#include "columnfit.h"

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
    double remaining = std::max(0, available);
    // Capping a column frees room for the others, which may push another over its maximum; each
    // round caps at least one column or ends, so this runs at most n times.
    for (bool capped = true; capped;) {
        capped = false;
        double totalWeight = 0;
        for (int i = 0; i < n; ++i) {
            if (free[i])
                totalWeight += weightOf(i);
        }
        if (totalWeight <= 0)
            break;
        for (int i = 0; i < n; ++i) {
            if (!free[i])
                continue;
            exact[i] = remaining * weightOf(i) / totalWeight;
            if (columns[i].maximum > 0 && exact[i] > columns[i].maximum) {
                exact[i] = columns[i].maximum;
                free[i] = false;
                remaining -= columns[i].maximum;
                capped = true;
            }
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
