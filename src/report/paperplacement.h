#pragma once

#include "report/reportdocument.h"

#include <QPageLayout>
#include <QPointF>

// Where a report's page lies on a sheet of the printer's paper: shrunk by scale about the form's top-left
// corner, which lands at offset (millimetres from the paper's top-left corner).
struct PaperPlacement
{
    double scale = 1.0;
    QPointF offset;
};

// The form's own paper: its size and orientation, without margins (the form's positions hold its margins).
QPageLayout formPaper(const PageSetup& page);

// Places the form on a paper chosen for printing. What the form prints (the rectangles of the items of every
// page, which may reach into the form's own margins) lies inside the paper's printable area, the paper less
// the layout's margins: at full size where it fits, else shrunk uniformly until it does; never cut, never
// enlarged. The form's page is centred on the paper, then moved the least that keeps what it prints inside
// the printable area, so that on its own paper it lies exactly where it was designed. Every page of a
// document gets the same placement.
PaperPlacement placeOnPaper(const ReportDocument& document, const QPageLayout& paper);
