#pragma once

#include "report/reporttemplate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <utility>
#include <vector>

// Measures text for the layout, in millimetres. The layout measures every text once through this interface
// and stores the result, so that every output shows the same line breaks.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;

    // Distance between the baselines of two lines.
    virtual double lineHeight(const ReportFont& font) const = 0;
    // Distance from the top of a line to its baseline.
    virtual double ascent(const ReportFont& font) const = 0;
    // Width of a text on one line.
    virtual double advance(const ReportFont& font, const QString& text) const = 0;
    // The text broken into lines no wider than width: at '\n' always, between words where possible, inside
    // a word that is wider than width by itself. Blanks at a wrap are dropped; blanks that end the text stay.
    // An empty text has no lines.
    virtual QStringList breakLines(const ReportFont& font, const QString& text, double width) const = 0;
};

// The font that paints and measures a ReportFont. Arial falls back to the metric-compatible Liberation Sans
// where it is missing; hinting is off, so that widths do not depend on the output's resolution.
QFont toQFont(const ReportFont& font);

// Measures with Qt's text layout at 1200 dpi without hinting: the metrics of a QPdfWriter and of a printer in
// high resolution.
class QtTextMeasurer final : public TextMeasurer
{
public:
    QtTextMeasurer();

    double lineHeight(const ReportFont& font) const override;
    double ascent(const ReportFont& font) const override;
    double advance(const ReportFont& font, const QString& text) const override;
    QStringList breakLines(const ReportFont& font, const QString& text, double width) const override;

private:
    struct DeviceFont
    {
        QFont font; // resolved for the measuring device
        QFontMetricsF metrics;
    };
    // Resolving a font is the costly part of a measurement, and a report uses a handful of fonts.
    const DeviceFont& deviceFont(const ReportFont& font) const;

    QImage m_device;
    mutable std::vector<std::pair<ReportFont, DeviceFont>> m_fonts;
};
