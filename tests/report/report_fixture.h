#pragma once

#include "report/reportdatasource.h"
#include "report/reportdocument.h"
#include "report/textmeasurer.h"

#include <QDate>
#include <functional>

using namespace Qt::StringLiterals;

// Every character 1.5 mm wide whatever the font, lines 4 mm apart, so that a test can work out every break
// and every height by hand. Breaks like the real measurer: between words, inside a word wider than the line,
// at '\n'; blanks at a wrap vanish.
class FixedWidthMeasurer final : public TextMeasurer
{
public:
    static constexpr double charWidth = 1.5;
    static constexpr double lineSpacing = 4.0;

    double lineHeight(const ReportFont&) const override { return lineSpacing; }
    double ascent(const ReportFont&) const override { return 3.0; }
    double advance(const ReportFont&, const QString& text) const override { return text.size() * charWidth; }
    QStringList breakLines(const ReportFont& font, const QString& text, double width) const override;
};

// The two sources of the request form: the current request ("frxDBDataset_za", one row) and its lines
// ("frxDBDataset_sp"), with the fields that the views deliver.
struct RequestFormData
{
    RequestFormData();

    struct Line
    {
        QString name = u"Фреза концевая"_s;
        QVariant cost = 100.0;
        QVariant due = QDate(2024, 3, 12);
    };
    void addLine(const Line& line);
    void addLines(int count);

    QList<const ReportDataSource*> sources() const { return {&request, &lines}; }

    MemoryDataSource request;
    MemoryDataSource lines;
};

// The items that one band printed on a page; row -1 takes the items of a band that is no data band.
QList<PageItem> itemsOf(const ReportPage& page, const QString& band, int row = -1);
// The items of a band's rows on a page, as the row numbers placed there.
QList<int> rowsOn(const ReportPage& page);

// The text of the ReportError that an action throws; empty when it throws none.
QString errorOf(const std::function<void()>& action);
