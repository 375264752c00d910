#pragma once

#include "report/reportdocument.h"

#include <QList>
#include <QPageRanges>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Paints a laid-out page as it is stored: no measuring, no line breaking. Millimetres become device pixels by
// the device's logical dpi; fonts are set by point size; frame lines by their width in millimetres. The
// painter must be unscaled, its origin at the corner of the paper.
void paintPage(QPainter& painter, const ReportPage& page);

// Gives a printer or PDF writer the document's paper (its size and orientation) with no margins of its
// own: positions in the document already hold the margins.
void applyPageSetup(QPagedPaintDevice& device, const PageSetup& page);

// Paints the pages of the given 0-based indexes, one device page each. Throws ReportError when the device
// cannot be painted on (a file that cannot be written).
void paintPages(const ReportDocument& document, QPagedPaintDevice& device, const QList<int>& pageIndexes);

// The 0-based indexes of the pages a print covers: every page for empty ranges, else the pages whose 1-based
// numbers the ranges hold, in order.
QList<int> pagesToPrint(int pageCount, const QPageRanges& ranges);

// Prints the pages that the printer's page ranges select.
void printDocument(const ReportDocument& document, QPrinter& printer);

// Writes every page to a PDF file. Throws ReportError naming the path when it cannot be written.
void exportPdf(const ReportDocument& document, const QString& path);
