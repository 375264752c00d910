/*
 * Shows the stored pages as white sheets stacked down a scrolling ground widget, each painted
 * through paintPlaced at the view's zoom. The ground widget only forwards its paint events to
 * paintSheets, and relayout sizes it from sheetSize. Zoom and paper changes refit when a fit mode
 * is on, then relayout, then call setCurrentPage to scroll back to the page that was current. The
 * current page is picked from the scroll position in followScroll, and setCurrentPage raises
 * m_scrolling so that its own scrolling does not pick another page.
 */
#include "report/reportpageview.h"

#include "report/reportpainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr double gap = 16; // pixels around and between the sheets
// zoomIn multiplies by this and zoomOut divides by it: two steps in from 1.0 give 1.5625, and
// clamping to minZoom..maxZoom stops both at the ends.
constexpr double zoomStep = 1.25;
constexpr double minZoom = 0.1, maxZoom = 8.0;

// The ground that the sheets are painted on; the view paints it, the widget only forwards its paint events.
class SheetGround : public QWidget
{
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    // The callback runs on each paint event with the exposed rectangle; it captures the view, so
    // the view paints its own ground.
    SheetGround(Painter paint, QWidget* parent) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        m_paint(painter, event->rect());
    }

private:
    Painter m_paint;
};

} // namespace

// The initializers rely on the member order in the class: m_placement is built from m_paper, which
// is already set by then. The current page starts at 1, or 0 when the document has no pages.
ReportPageView::ReportPageView(const ReportDocument& document, QWidget* parent)
    : QScrollArea(parent), m_document(document), m_paper(formPaper(document.page)),
      m_placement(placeOnPaper(document, m_paper)), m_current(document.pages.isEmpty() ? 0 : 1)
{
    m_sheets = new SheetGround(
        [this](QPainter& painter, const QRect& exposed) { paintSheets(painter, exposed); }, this);
    setWidget(m_sheets);
    // Not resizable: the ground keeps the size relayout gives it, which may exceed the viewport,
    // so the scroll bars can appear.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter);
    setBackgroundRole(QPalette::Dark);
    setFrameShape(QFrame::NoFrame);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPageView::followScroll);
    relayout();
}

void ReportPageView::setPaper(const QPageLayout& paper)
{
    m_paper = paper;
    // The placement depends on the paper, so it is rebuilt first; applyFit runs before relayout
    // because relayout reads the zoom that a fit mode may change.
    m_placement = placeOnPaper(m_document, m_paper);
    applyFit();
    relayout();
    // A new paper size moves every sheet, so the current page is scrolled back to its top.
    setCurrentPage(m_current);
    Q_EMIT paperChanged();
}

QString ReportPageView::paperText() const
{
    const QSizeF size = m_paper.fullRect(QPageLayout::Millimeter).size();
    // Qt's names carry their other names and sizes ("Letter / ANSI A", "Executive (7.5 x 10 in)"): the
    // first name is enough for a tool bar.
    const QString name = m_paper.pageSize().id() == QPageSize::Custom
                             ? u"%1 × %2 мм"_s.arg(size.width(), 0, 'g', 4).arg(size.height(), 0, 'g', 4)
                             : m_paper.pageSize().name().section(u" / "_s, 0, 0).section(u" ("_s, 0, 0);
    const QString orientation =
        m_paper.orientation() == QPageLayout::Landscape ? u"альбомная"_s : u"книжная"_s;
    // The scale is the placement's, rounded to whole percent: 0.707 shows as 71 %.
    return u"Бумага: %1, %2; масштаб %3 %"_s.arg(name, orientation).arg(qRound(m_placement.scale * 100));
}

void ReportPageView::setZoomFactor(double factor)
{
    // An explicit zoom ends any fit mode, so later resizes leave it alone.
    m_fit = Fit::None;
    m_zoom = std::clamp(factor, minZoom, maxZoom);
    relayout();
    setCurrentPage(m_current);
}

void ReportPageView::zoomIn()
{
    setZoomFactor(m_zoom * zoomStep);
}

void ReportPageView::zoomOut()
{
    setZoomFactor(m_zoom / zoomStep);
}

void ReportPageView::fitToWidth()
{
    m_fit = Fit::Width;
    applyFit();
    relayout();
    setCurrentPage(m_current);
}

void ReportPageView::fitToPage()
{
    m_fit = Fit::Page;
    applyFit();
    relayout();
    setCurrentPage(m_current);
}

void ReportPageView::setCurrentPage(int number)
{
    // Out-of-range numbers are clamped: 0 or -1 become 1, and a number past the end becomes the
    // last page; with no pages the result is 0 and nothing scrolls.
    const int page = pageCount() == 0 ? 0 : std::clamp(number, 1, pageCount());
    if (page > 0) {
        // Scrolling here must not pick another page: near the end the view cannot bring this one to the top.
        m_scrolling = true;
        // The sheet's top minus the gap leaves the gap above the sheet at the top of the view;
        // near the end the scroll bar clamps this value.
        verticalScrollBar()->setValue(int(sheetRect(page - 1).top() - gap));
        m_scrolling = false;
    }
    if (page != m_current) {
        m_current = page;
        Q_EMIT currentPageChanged(m_current);
    }
}

bool ReportPageView::viewportEvent(QEvent* event)
{
    // The viewport, not the view, is what changes when a scroll bar comes or goes.
    if (event->type() == QEvent::Resize) {
        // Refitting on each viewport resize keeps a fit mode following the window; with a fixed
        // zoom applyFit returns at once and relayout only resizes the ground.
        applyFit();
        relayout();
    }
    return QScrollArea::viewportEvent(event);
}

QSizeF ReportPageView::sheetSize() const
{
    const QSizeF mm = m_paper.fullRect(QPageLayout::Millimeter).size();
    return {mm.width() * logicalDpiX() / 25.4 * m_zoom, mm.height() * logicalDpiY() / 25.4 * m_zoom};
}

QRectF ReportPageView::sheetRect(int index) const
{
    const QSizeF size = sheetSize();
    return {QPointF(gap, gap + index * (size.height() + gap)), size};
}

void ReportPageView::applyFit()
{
    if (m_fit == Fit::None)
        return;
    // Dividing out the current zoom gives the sheet at zoom 1: an A4 width of 210 mm at 96 dpi is
    // about 794 px, so a 1000 px viewport fits it at (1000 - 32) / 794 ≈ 1.22.
    const QSizeF atFull = sheetSize() / m_zoom;
    const double byWidth = (viewport()->width() - 2 * gap) / atFull.width();
    const double byHeight = (viewport()->height() - 2 * gap) / atFull.height();
    // Fitting the page takes the smaller of the two factors, so the whole sheet fits both ways;
    // both modes are clamped to the zoom range.
    m_zoom = std::clamp(m_fit == Fit::Width ? byWidth : std::min(byWidth, byHeight), minZoom, maxZoom);
}

void ReportPageView::relayout()
{
    const QSizeF size = sheetSize();
    // With no pages the ground still keeps room for one sheet.
    const int pages = std::max(1, pageCount());
    // One gap left and right of the sheet; the height is a top gap plus each sheet with a gap
    // below it, so two sheets of 1123 px give 16 + 2 × 1139 = 2294 px.
    m_sheets->resize(int(size.width() + 2 * gap), int(gap + pages * (size.height() + gap)));
    m_sheets->update();
}

void ReportPageView::paintSheets(QPainter& painter, const QRect& exposed) const
{
    // All of the exposed area is filled with the dark ground first, then only the sheets that
    // cross it are drawn.
    painter.fillRect(exposed, palette().dark());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < pageCount(); ++i) {
        const QRectF sheet = sheetRect(i);
        if (!sheet.intersects(exposed))
            continue;
        // The shadow is offset 3 px down and right and drawn first, so the sheet covers all of it
        // but the edge.
        painter.fillRect(sheet.translated(3, 3), palette().shadow());
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // Only what lands on the paper is printed.
        painter.setClipRect(sheet);
        // The origin moves to the sheet's corner and is scaled by the zoom; paintPlaced then
        // converts millimetres by the ground widget's dpi, the same dpi sheetSize uses, so the
        // page fills its sheet.
        painter.translate(sheet.topLeft());
        painter.scale(m_zoom, m_zoom);
        paintPlaced(painter, m_document.pages.at(i), m_placement);
        painter.restore();
    }
}

void ReportPageView::followScroll()
{
    if (m_scrolling || pageCount() == 0)
        return;
    // The page that fills most of the view; of two that fill it alike, the upper.
    const QRectF visible(0, verticalScrollBar()->value(), m_sheets->width(), viewport()->height());
    int best = 1;
    double bestHeight = -1;
    for (int i = 0; i < pageCount(); ++i) {
        const double height = sheetRect(i).intersected(visible).height();
        // Strictly greater, so on a tie the earlier, upper page stays chosen.
        if (height > bestHeight) {
            best = i + 1;
            bestHeight = height;
        }
    }
    if (best != m_current) {
        m_current = best;
        Q_EMIT currentPageChanged(m_current);
    }
}
