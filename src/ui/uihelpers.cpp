#include "ui/uihelpers.h"

#include <QFontDatabase>
#include <QStringList>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace ui {

QColor colorFromBgr(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int px(int pixelsAt120Dpi)
{
    return qRound(pixelsAt120Dpi * 0.8);
}

QString availableFamily(const QString& family)
{
    const QStringList installed = QFontDatabase::families();
    // Liberation Sans shares Arial's metrics and is the closest to Tahoma that Debian ships.
    const QStringList candidates{family, u"Liberation Sans"_s, u"DejaVu Sans"_s};
    for (const QString& candidate : candidates) {
        if (installed.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
    return family; // let the font matcher pick whatever it can
}

QFont designFont(const QString& family, int pixelSizeAt120Dpi, bool bold)
{
    QFont font(availableFamily(family));
    font.setPixelSize(qMax(1, px(pixelSizeAt120Dpi)));
    font.setBold(bold);
    return font;
}

} // namespace ui
