#pragma once

#include <QList>
#include <QString>

// The template of a banded report: an immutable value read from a template file (templatereader.h).
// All lengths are millimetres; object positions are relative to the top-left corner of their band,
// band positions are decided by the layout.

struct ReportFont
{
    QString family = QString::fromUtf16(u"Arial");
    double pointSize = 10.0;
    bool bold = false;

    friend bool operator==(const ReportFont&, const ReportFont&) = default;
};

enum class HAlign
{
    Left,
    Center,
    Right
};
enum class VAlign
{
    Top,
    Center,
    Bottom
};

// Which sides of an object's rectangle carry a line.
enum FrameSide : unsigned
{
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8
};
using FrameSides = unsigned;

enum class Stretch
{
    None, // keeps its designed height; text beyond it is not shown
    Grow, // grows to its text, never shrinks below the designed height
    Row,  // grows to its text and, like every Row object of the band, reaches the band's final bottom
};

struct ReportObject
{
    double x = 0, y = 0, width = 0, height = 0;
    // Literal text with embedded expressions: [source."field"], [SUM(<source."field">,BandName)], [Page#].
    QString text;
    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    FrameSides frame = FrameNone;
    double frameWidth = 0.2646; // one pixel at 96 dpi, the usual hairline of a paper form
    double paddingX = 0.5;
    double paddingY = 0.25;
    // Display format of the field values: "%W.Pn" number, "%W.Pm" money, "%W.Pf" fixed, otherwise a date
    // pattern in day/month/year letters ("dd.mm.yyyy"). Empty prints values as they come.
    QString format;
    bool wordWrap = true;
    // The text stays on one line and the object's width becomes the width of the text.
    bool autoWidth = false;
    Stretch stretch = Stretch::None;
    int line = 0; // line in the template file, for error messages
};

enum class BandKind
{
    ReportTitle,
    MasterHeader,
    MasterData,
    ReportSummary,
    PageFooter
};

struct ReportBand
{
    BandKind kind = BandKind::ReportTitle;
    QString name;
    double height = 0;
    QString dataSource; // MasterData only: the source whose rows the band repeats
    QList<ReportObject> objects;
    int line = 0;
};

struct PageSetup
{
    double width = 210, height = 297; // as the paper lies when printed: landscape has width > height
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;

    bool isLandscape() const { return width > height; }
};

struct ReportTemplate
{
    QString origin; // the file it came from, for error messages
    PageSetup page;
    QList<ReportBand> bands; // at most one band of each kind

    const ReportBand* band(BandKind kind) const
    {
        for (const ReportBand& b : bands)
            if (b.kind == kind)
                return &b;
        return nullptr;
    }
};
