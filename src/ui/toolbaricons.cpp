/*
 * Paints the toolbar pictures at run time: each icon function hands a drawing routine to a helper
 * that paints it onto a transparent, antialiased 32×32 pixmap, and three of them start from a
 * shared sheet-of-paper outline before adding a coloured mark. button() builds a tool button with
 * its caption under a 16×16 icon and a fixed size.
 */
#include "ui/toolbaricons.h"

#include "ui/uihelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace toolbaricons {

namespace {

QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return QIcon(pixmap);
}

// A white 18×25 sheet with four grey text lines at y 9, 13, 17 and 21, lying under the mark each
// icon then draws on top.
void page(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 3, 18, 25));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 9; y <= 21; y += 4)
        p.drawLine(QPointF(10, y), QPointF(22, y));
}

} // namespace

QIcon newRequest()
{
    return drawn([](QPainter& p) {
        page(p);
        p.setPen(QPen(QColor(0, 140, 0), 3.5));
        p.drawLine(QPointF(24, 18), QPointF(24, 30));
        p.drawLine(QPointF(18, 24), QPointF(30, 24));
    });
}

QIcon edit()
{
    return drawn([](QPainter& p) {
        page(p);
        p.setPen(QPen(QColor(200, 120, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 26), QPointF(28, 12));
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.drawLine(QPointF(12, 28), QPointF(14, 26));
    });
}

QIcon remove()
{
    return drawn([](QPainter& p) {
        page(p);
        p.setPen(QPen(QColor(200, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 18), QPointF(29, 29));
        p.drawLine(QPointF(29, 18), QPointF(18, 29));
    });
}

QIcon refresh()
{
    return drawn([](QPainter& p) {
        const QColor green(0, 150, 40);
        p.setPen(QPen(green, 4, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree: the arc starts at 60° and runs 280°
        // counter-clockwise, leaving an 80° gap at the upper right where the arrowhead sits.
        p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(22, 2);
        head.lineTo(30, 9);
        head.lineTo(20, 12);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPath(head);
    });
}

QIcon printer()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(170, 170, 180));
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9));
        p.setPen(QPen(QColor(0, 160, 0), 2));
        p.drawPoint(QPointF(25, 16));
    });
}

QToolButton* button(const QString& caption, const QString& hint, const QIcon& icon, int width, int height)
{
    // Created without a parent, so whoever places the button takes ownership of it.
    auto* button = new QToolButton;
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Shown at 16×16, so the 32×32 drawings are scaled down by half.
    button->setIconSize(QSize(16, 16));
    // The caption under the picture needs its full line, whatever the fallback font's height.
    button->setFixedSize(std::max(ui::px(width), button->sizeHint().width()),
                         std::max(ui::px(height), button->sizeHint().height()));
    return button;
}

} // namespace toolbaricons
