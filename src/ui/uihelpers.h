#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Small conversions shared by every window: the layouts were designed at 120 dots per inch with
// colours stored as 0x00BBGGRR integers and fonts that may be missing on this platform.
namespace ui {

// 0x00BBGGRR (red in the lowest byte) to a colour: 15925247 gives rgb(255, 255, 242).
QColor colorFromBgr(quint32 value);

// A size in pixels at 120 dots per inch to Qt's logical pixels (96 per inch): × 0.8, rounded.
int px(int pixelsAt120Dpi);

// A font of the given design family ("Tahoma", "Arial"), with the size in pixels at 120 dots per
// inch. A family that is not installed falls back to a metric-compatible one (Liberation Sans,
// then DejaVu Sans), so text keeps roughly the widths the layouts were made for.
QFont designFont(const QString& family, int pixelSizeAt120Dpi, bool bold = false);

// The installed family that stands in for a design family.
QString availableFamily(const QString& family);

} // namespace ui
