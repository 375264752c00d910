/*
 * Measures report text in millimetres by laying it out with Qt against a 1×1 image set to 1200 dpi
 * and converting the device pixels with toMm. deviceFont resolves each distinct ReportFont once,
 * finding it by a linear search for an equal key, and keeps the resolved font and its metrics for
 * every later call. Entries are never removed.
 */
#include "report/textmeasurer.h"

#include <QFontMetricsF>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// 1200 device pixels make 25.4 mm, one inch; toPixels(10) is about 472.4.
constexpr int measuringDpi = 1200;
constexpr double mmPerInch = 25.4;

double toMm(double devicePixels)
{
    return devicePixels * mmPerInch / measuringDpi;
}
double toPixels(double mm)
{
    return mm * measuringDpi / mmPerInch;
}

} // namespace

QFont toQFont(const ReportFont& font)
{
    QFont result;
    // If the template's family is missing, Qt tries the listed families in order.
    result.setFamilies({font.family, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setKerning(true);
    return result;
}

// 1200 / 25.4 × 1000 ≈ 47244.09, rounded to 47244 dots per metre, so the image reports about 1200
// dpi. Only its resolution matters, not its size.
QtTextMeasurer::QtTextMeasurer() : m_device(1, 1, QImage::Format_ARGB32)
{
    const int dotsPerMeter = qRound(measuringDpi / mmPerInch * 1000.0);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

const QtTextMeasurer::DeviceFont& QtTextMeasurer::deviceFont(const ReportFont& font) const
{
    for (const auto& [key, resolved] : m_fonts) {
        if (key == font)
            return resolved;
    }
    // Building the font against the device resolves it for 1200 dpi, so metrics come out in that
    // device's pixels.
    const QFont resolved(toQFont(font), &m_device);
    return m_fonts.emplace_back(font, DeviceFont{resolved, QFontMetricsF(resolved, &m_device)}).second;
}

double QtTextMeasurer::lineHeight(const ReportFont& font) const
{
    return toMm(deviceFont(font).metrics.lineSpacing());
}

double QtTextMeasurer::ascent(const ReportFont& font) const
{
    return toMm(deviceFont(font).metrics.ascent());
}

double QtTextMeasurer::advance(const ReportFont& font, const QString& text) const
{
    return toMm(deviceFont(font).metrics.horizontalAdvance(text));
}

// Each '\n' starts a paragraph, and an empty paragraph adds an empty line: "a\n\nb" gives "a", "",
// "b", and a trailing '\n' adds a last empty line. WrapAtWordBoundaryOrAnywhere breaks inside a
// word only when the word alone is wider than the line.
QStringList QtTextMeasurer::breakLines(const ReportFont& font, const QString& text, double width) const
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const QFont& qfont = deviceFont(font).font;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, qfont, &m_device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(toPixels(width));
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Blanks at a wrap vanish; blanks that end the text are the author's (a gap before a
            // right-aligned neighbour) and stay.
            const bool wrapped = line.textStart() + line.textLength() < paragraph.size();
            while (wrapped && piece.endsWith(u' '))
                piece.chop(1);
            lines.append(piece);
        }
        layout.endLayout();
    }
    return lines;
}
