/*
 * Turns stored pages into painting on any paint device: paintPage draws each item's frame and then
 * its text lines, converting millimetres with a MmToDevice built from the painter's device.
 * paintPlaced wraps paintPage in the placement's offset and scale. paintPages drives a paged
 * device one page at a time, and exportPdf uses it with a PDF writer on the form's paper.
 */
#include "report/reportpainter.h"

#include "report/reporterror.h"
#include "report/textmeasurer.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace {

// Converts millimetres to device pixels for each axis separately, from the device's logical dpi:
// at 96 dpi, 10 mm is about 37.8 px.
class MmToDevice
{
public:
    explicit MmToDevice(const QPaintDevice& device)
        : m_x(device.logicalDpiX() / 25.4), m_y(device.logicalDpiY() / 25.4)
    {}
    double x(double mm) const { return mm * m_x; }
    double y(double mm) const { return mm * m_y; }
    QPointF point(double xMm, double yMm) const { return {x(xMm), y(yMm)}; }

private:
    double m_x, m_y;
};

void paintFrame(QPainter& painter, const MmToDevice& mm, const PageItem& item)
{
    if (item.frame == FrameNone)
        return;
    QPen pen(Qt::black);
    // The frame width converts by the x dpi and never drops below one device pixel, so a very thin
    // frame still shows.
    pen.setWidthF(std::max(1.0, mm.x(item.frameWidth)));
    // Square caps close the corners where two framed sides meet.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const QRectF& r = item.rect;
    // Each side is drawn only when its bit is set, so any mix of sides can be framed.
    if (item.frame & FrameLeft)
        painter.drawLine(mm.point(r.left(), r.top()), mm.point(r.left(), r.bottom()));
    if (item.frame & FrameTop)
        painter.drawLine(mm.point(r.left(), r.top()), mm.point(r.right(), r.top()));
    if (item.frame & FrameRight)
        painter.drawLine(mm.point(r.right(), r.top()), mm.point(r.right(), r.bottom()));
    if (item.frame & FrameBottom)
        painter.drawLine(mm.point(r.left(), r.bottom()), mm.point(r.right(), r.bottom()));
}

} // namespace

void paintPage(QPainter& painter, const ReportPage& page)
{
    const MmToDevice mm(*painter.device());
    // save and restore keep the pen and font set here from reaching the caller's painter.
    painter.save();
    for (const PageItem& item : page.items) {
        paintFrame(painter, mm, item);
        // Items without text still get their frame before being skipped.
        if (item.lines.isEmpty())
            continue;
        painter.setPen(Qt::black);
        painter.setFont(toQFont(item.font));
        // Each line's x and baseline are offsets from the item's top-left corner, so the point is
        // where the line's baseline starts.
        for (const TextLine& line : item.lines)
            painter.drawText(mm.point(item.rect.left() + line.x, item.rect.top() + line.baseline), line.text);
    }
    painter.restore();
}

void paintPlaced(QPainter& painter, const ReportPage& page, const PaperPlacement& placement)
{
    const MmToDevice mm(*painter.device());
    painter.save();
    // A uniform scale of the whole page keeps the stored line breaks: the text shrinks with its cells.
    painter.translate(mm.point(placement.offset.x(), placement.offset.y()));
    painter.scale(placement.scale, placement.scale);
    paintPage(painter, page);
    painter.restore();
}

QList<int> pagesToPrint(int pageCount, const QPageRanges& ranges)
{
    QList<int> indexes;
    // Five pages with the range 2-3 give indexes 1 and 2; empty ranges give 0 to 4.
    for (int number = 1; number <= pageCount; ++number)
        if (ranges.isEmpty() || ranges.contains(number))
            indexes.append(number - 1);
    return indexes;
}

void paintPages(const ReportDocument& document, QPagedPaintDevice& device, const QList<int>& pageIndexes)
{
    QPainter painter;
    // A failed begin, such as a file that cannot be opened, becomes a ReportError.
    if (!painter.begin(&device))
        throw ReportError(u"Не удаётся начать печать отчёта «%1»"_s.arg(document.title));
    bool first = true;
    for (const int index : pageIndexes) {
        // The device starts on its first page, so a new page is added only before each page after
        // the first.
        if (!first)
            device.newPage();
        first = false;
        paintPage(painter, document.pages.at(index));
    }
    painter.end();
}

void exportPdf(const ReportDocument& document, const QString& path)
{
    QPdfWriter writer(path);
    writer.setTitle(document.title);
    writer.setCreator(u"Дефицит"_s);
    writer.setPageLayout(formPaper(document.page));
    QList<int> all;
    for (int i = 0; i < document.pages.size(); ++i)
        all.append(i);
    // A ReportError from painting is replaced by one that names the path in native separators.
    try {
        paintPages(document, writer, all);
    } catch (const ReportError&) {
        throw ReportError(u"Не удаётся записать файл %1"_s.arg(QDir::toNativeSeparators(path)));
    }
}
