#pragma once

#include "report/paperplacement.h"
#include "report/reportdocument.h"

#include <QList>
#include <QPageRanges>

class QPagedPaintDevice;
class QPainter;

// Paints a laid-out page as it is stored: no measuring, no line breaking. Millimetres become device pixels by
// the device's logical dpi; fonts are set by point size; frame lines by their width in millimetres. The
// painter's origin is at the corner of the form's page; a uniform scale on the painter (paintPlaced) shrinks
// the whole page alike.
void paintPage(QPainter& painter, const ReportPage& page);

// Paints a page where a placement puts it on a sheet of paper. The painter's origin must be at the corner of
// that paper.
void paintPlaced(QPainter& painter, const ReportPage& page, const PaperPlacement& placement);

// Paints the pages of the given 0-based indexes, one device page each. Throws ReportError when the device
// cannot be painted on (a file that cannot be written).
void paintPages(const ReportDocument& document, QPagedPaintDevice& device, const QList<int>& pageIndexes);

// The 0-based indexes of the pages a print covers: every page for empty ranges, else the pages whose 1-based
// numbers the ranges hold, in order.
QList<int> pagesToPrint(int pageCount, const QPageRanges& ranges);

// Writes every page to a PDF file on the form's own paper. Throws ReportError naming the path when it cannot
// be written.
void exportPdf(const ReportDocument& document, const QString& path);
