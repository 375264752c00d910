#pragma once

#include <QIcon>
#include <QString>
#include <functional>

// A flag that a grid's indicator column can show on a row, beside its check box: a small picture
// whose tool tip says what it flags, so that the user sees it before marking the row. A badge
// without a picture shows nothing.
struct RowBadge
{
    QIcon icon;
    QString toolTip;
    bool isEmpty() const { return icon.isNull(); }
};

// Decides the badge of the row at a dataset position. Meant to be called only for rows that are
// painted or pointed at, so it may read the row's values freely.
using RowBadgeHook = std::function<RowBadge(int position)>;
