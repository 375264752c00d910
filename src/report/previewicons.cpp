/*
 * Paints each preview button's picture in code on a 32 by 32 transparent pixmap and wraps it in a
 * QIcon. Every public function hands a drawing lambda to drawn, which sets up the pixmap and an
 * antialiased painter. magnifier and arrow build on drawn for the zoom and page-turning families,
 * and sheet supplies the ruled white page that several icons share. Coordinates are pixels of that
 * pixmap, and each call paints a fresh icon.
 */
#include "report/previewicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

using namespace Qt::StringLiterals;

namespace previewicons {

namespace {

const QColor ink(60, 60, 60);
const QColor accent(30, 100, 190);

QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    // The transparent fill comes first, so only the drawn shapes show on any button background.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

// A white page with grey rules every 4 pixels, starting 5 below its top and inset 3 on each side,
// which stop before the last 3 pixels of its height.
void sheet(QPainter& p, const QRectF& rect)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(rect);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (double y = rect.top() + 5; y < rect.bottom() - 3; y += 4)
        p.drawLine(QPointF(rect.left() + 3, y), QPointF(rect.right() - 3, y));
}

// A magnifying glass, with whatever the lens shows drawn by mark.
QIcon magnifier(const std::function<void(QPainter&)>& mark)
{
    // Capturing mark by reference holds because drawn runs the lambda before it returns.
    return drawn([&](QPainter& p) {
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn first, so the white-filled lens covers its inner end.
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(13, 13), 10, 10);
        p.setPen(QPen(accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        mark(p);
    });
}

// A triangle pointing left or right, with a bar at its tip for the first and last page.
QIcon arrow(bool right, bool bar)
{
    return drawn([=](QPainter& p) {
        // The arrow is mirrored by swapping tip and base: pointing right, the tip stands at 22 and
        // the base at 10.
        const double tip = right ? 22 : 10, base = right ? 10 : 22;
        QPainterPath triangle;
        triangle.moveTo(base, 7);
        triangle.lineTo(tip, 16);
        triangle.lineTo(base, 25);
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawPath(triangle);
        // The 3-pixel bar stands 1 pixel beyond the tip: from 23 to 26 for a right arrow, and from
        // 6 to 9 for a left one, whose tip is at 10.
        if (bar)
            p.fillRect(QRectF(right ? tip + 1 : tip - 4, 7, 3, 18), accent);
    });
}

} // namespace

QIcon print()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        // A sheet behind, the grey body over it, a sheet in front and a green dot on the body.
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(170, 170, 180));
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9));
        p.setPen(QPen(QColor(0, 160, 0), 2));
        p.drawPoint(QPointF(25, 16));
    });
}

QIcon savePdf()
{
    return drawn([](QPainter& p) {
        sheet(p, QRectF(6, 2, 20, 27));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawRoundedRect(QRectF(3, 16, 26, 11), 2, 2);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(3, 16, 26, 11), Qt::AlignCenter, u"PDF"_s);
    });
}

QIcon pageSetup()
{
    return drawn([](QPainter& p) {
        sheet(p, QRectF(4, 3, 18, 25));
        // A set square over the sheet: the paper's size and margins.
        QPainterPath square;
        // A right triangle with its right angle at (14, 29), lying across the sheet's lower right
        // corner.
        square.moveTo(14, 29);
        square.lineTo(30, 29);
        square.lineTo(14, 13);
        square.closeSubpath();
        p.setPen(QPen(accent.darker(), 1.5));
        p.setBrush(accent);
        p.drawPath(square);
    });
}

QIcon zoomIn()
{
    return magnifier([](QPainter& p) {
        // A plus centred in the lens at (13, 13); zoomOut draws only its horizontal stroke.
        p.drawLine(QPointF(8, 13), QPointF(18, 13));
        p.drawLine(QPointF(13, 8), QPointF(13, 18));
    });
}

QIcon zoomOut()
{
    return magnifier([](QPainter& p) { p.drawLine(QPointF(8, 13), QPointF(18, 13)); });
}

QIcon actualSize()
{
    return magnifier([](QPainter& p) {
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.setPen(accent);
        p.drawText(QRectF(3, 3, 20, 20), Qt::AlignCenter, u"1:1"_s);
    });
}

QIcon fitWidth()
{
    return drawn([](QPainter& p) {
        sheet(p, QRectF(7, 3, 18, 26));
        p.setPen(QPen(accent, 2.5, Qt::SolidLine, Qt::RoundCap));
        // A double-headed arrow across the whole icon, wider than the sheet.
        p.drawLine(QPointF(2, 16), QPointF(30, 16));
        p.drawLine(QPointF(2, 16), QPointF(6, 12));
        p.drawLine(QPointF(2, 16), QPointF(6, 20));
        p.drawLine(QPointF(30, 16), QPointF(26, 12));
        p.drawLine(QPointF(30, 16), QPointF(26, 20));
    });
}

QIcon fitPage()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap));
        p.setBrush(Qt::NoBrush);
        for (const QPointF& corner : {QPointF(3, 3), QPointF(29, 3), QPointF(3, 29), QPointF(29, 29)}) {
            // Each corner bracket points inward, with two strokes running 5 pixels toward the
            // icon's centre.
            const double dx = corner.x() < 16 ? 5 : -5, dy = corner.y() < 16 ? 5 : -5;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
        sheet(p, QRectF(9, 7, 14, 18));
    });
}

QIcon firstPage()
{
    return arrow(false, true);
}

QIcon previousPage()
{
    return arrow(false, false);
}

QIcon nextPage()
{
    return arrow(true, false);
}

QIcon lastPage()
{
    return arrow(true, true);
}

QIcon close()
{
    return drawn([](QPainter& p) {
        // A red cross of two thick diagonals with round caps.
        p.setPen(QPen(QColor(190, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    });
}

} // namespace previewicons
