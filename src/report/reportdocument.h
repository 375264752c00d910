#pragma once

#include "report/reporttemplate.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// A laid-out report: pure data, everything measured and placed, ready to paint on any device.
// Lengths are millimetres from the top-left corner of the paper.

struct TextLine
{
    QString text;
    double x = 0;        // start of the line, from the item's left edge
    double baseline = 0; // from the item's top edge
};

struct PageItem
{
    QRectF rect;
    FrameSides frame = FrameNone;
    double frameWidth = 0;
    ReportFont font;
    QList<TextLine> lines;
    QString band; // name of the band that printed it
    int row = -1; // the data row for an item of a data band, else -1

    QString text() const
    {
        QStringList texts;
        for (const TextLine& line : lines)
            texts.append(line.text);
        return texts.join(u'\n');
    }
};

struct ReportPage
{
    int number = 0; // 1-based
    QList<PageItem> items;
};

struct ReportDocument
{
    QString title; // names the PDF file and the print job
    PageSetup page;
    QList<ReportPage> pages;
    QStringList warnings; // what the layout had to cut (a row taller than a page)
};
