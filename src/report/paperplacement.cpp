#include "report/paperplacement.h"

#include <algorithm>

namespace {

// The rectangle that the items of all pages cover; the whole page for a document that prints nothing.
QRectF printedArea(const ReportDocument& document)
{
    QRectF area;
    for (const ReportPage& page : document.pages)
        for (const PageItem& item : page.items)
            area = area.united(item.rect);
    return area.isEmpty() ? QRectF(0, 0, document.page.width, document.page.height) : area;
}

// The offset along one axis: centred, then pulled back inside [low, high] where the printed span sticks out.
double fitAxis(double centred, double spanStart, double spanEnd, double low, double high)
{
    if (centred + spanStart < low)
        return low - spanStart;
    if (centred + spanEnd > high)
        return high - spanEnd;
    return centred;
}

} // namespace

QPageLayout formPaper(const PageSetup& page)
{
    // QPageSize is always portrait-ordered; the orientation turns it.
    const QPageSize size(QSizeF(std::min(page.width, page.height), std::max(page.width, page.height)),
                         QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, page.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

PaperPlacement placeOnPaper(const ReportDocument& document, const QPageLayout& paper)
{
    const QRectF sheet = paper.fullRect(QPageLayout::Millimeter);
    const QRectF printable = sheet.marginsRemoved(paper.margins(QPageLayout::Millimeter));
    const QRectF printed = printedArea(document);

    PaperPlacement placement;
    placement.scale =
        std::min({1.0, printable.width() / printed.width(), printable.height() / printed.height()});
    const double s = placement.scale;
    placement.offset.setX(fitAxis((sheet.width() - s * document.page.width) / 2, s * printed.left(),
                                  s * printed.right(), printable.left(), printable.right()));
    placement.offset.setY(fitAxis((sheet.height() - s * document.page.height) / 2, s * printed.top(),
                                  s * printed.bottom(), printable.top(), printable.bottom()));
    return placement;
}
