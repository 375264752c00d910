#pragma once

#include "report/reportdatasource.h"
#include "report/reportdocument.h"
#include "report/textmeasurer.h"

#include <QDate>
#include <QRectF>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <thread>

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

// The button of a window's tool bar that shows or tells this text, as a person finds it; null when none does.
QToolButton* toolButton(const QWidget* window, const QString& text);

// The text of the ReportError that an action throws; empty when it throws none.
QString errorOf(const std::function<void()>& action);

// The request form built from the real template over RequestFormData with lineCount lines: a first line with
// a long name and a cost of 12 500,50, a second costing 1 234 567,891, the rest as RequestFormData::Line
// gives. The title is "Заявка № 245".
ReportDocument requestForm(int lineCount);

constexpr double pointsPerMm = 72 / 25.4;

// A word of a PDF page as pdftotext (poppler-utils) reads it back, its box in points from the page's top-left
// corner.
struct PdfWord
{
    QString text;
    QRectF box;
};

struct PdfPage
{
    QSizeF size; // points
    QList<PdfWord> words;

    QStringList texts() const;
    // The first word with this text; a test failure names a missing one through texts().
    const PdfWord* word(const QString& text) const;
};

// Every page of a PDF file with its words. Fails the running test when pdftotext cannot read the file.
QList<PdfPage> readPdf(const QString& path);

// Stands in for the print server for as long as it lives: it points CUPS_SERVER at a listener on the loopback
// that counts the connections made to it and closes each at once, so that whatever asks the print server
// fails at once, and a test can tell whether anything asked. Create it before anything in the process
// touches printing: CUPS reads the variable once.
class PrintServerProbe
{
public:
    PrintServerProbe();
    ~PrintServerProbe();
    PrintServerProbe(const PrintServerProbe&) = delete;
    PrintServerProbe& operator=(const PrintServerProbe&) = delete;

    int connections() const { return m_connections; }

private:
    int m_socket = -1;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_listener;
};
