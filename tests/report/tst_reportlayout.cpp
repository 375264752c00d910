/*
 * Lays out the request form template with FixedWidthMeasurer, whose fixed character width and line
 * spacing make every position predictable, and checks the resulting pages. RequestFormData
 * supplies the request and line data sources; layoutReport places bands top to bottom, wrapping
 * text, breaking pages and summing costs. texts, itemsOf and rowsOn reduce a page to lists of
 * strings and row indexes that compare in one step. The last tests check that a missing field or
 * source is refused with the template's file and line, and how a header and a row taller than the
 * page behave at a break.
 */
#include "report_fixture.h"

#include "report/reportengine.h"
#include "report/reportlayout.h"
#include "report/templatereader.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString nbsp = QString(QChar(0x00A0));

// Every test that uses the real template goes through here, so a change to the template file moves
// the expected coordinates of all of them.
ReportDocument layoutForm(const RequestFormData& data)
{
    return layoutReport(readTemplateFile(requestFormTemplatePath()), data.sources(), FixedWidthMeasurer());
}

// Texts of the items in their order, so whole rows or bands compare at once.
QStringList texts(const QList<PageItem>& items)
{
    QStringList result;
    for (const PageItem& item : items)
        result.append(item.text());
    return result;
}

} // namespace

class tst_reportlayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldPrintRequestWithOneLine();
    void shouldGrowEveryCellOfAWrappedRow();
    void shouldPaginate_data();
    void shouldPaginate();
    void shouldSumCostsInKopecks();
    void shouldPrintNoTableHeaderAndZeroTotalWithoutLines();
    void shouldRefuseFieldThatTheDataLacks();
    void shouldMoveHeaderWithItsFirstRowAndCutRowTallerThanPage();
};

void tst_reportlayout::shouldPrintRequestWithOneLine()
{
    RequestFormData data;
    data.addLines(1);
    const ReportDocument document = layoutForm(data);

    QCOMPARE(document.pages.size(), 1);
    const ReportPage& page = document.pages.first();

    const QStringList title = texts(itemsOf(page, u"ReportTitle1"_s));
    QVERIFY(title.contains(u"Заявка №"_s));
    QVERIFY(title.contains(u"245"_s));
    QVERIFY(title.contains(u"5"_s) && title.contains(u"12"_s));

    // Bands follow each other from the top margin: title 40 mm, header 15 mm, then the row.
    const QList<PageItem> header = itemsOf(page, u"Header1"_s);
    QCOMPARE(header.size(), 15);
    // A 10 mm top margin plus the 40 mm title puts the header at 50; the row follows at 50 + 15 =
    // 65.
    QCOMPARE(header.first().rect, QRectF(10, 50, 10, 15));
    const QList<PageItem> row = itemsOf(page, u"MasterData1"_s, 0);
    QCOMPARE(row.size(), 14);
    QCOMPARE(row.first().rect, QRectF(10, 65, 10, 5));
    QCOMPARE(texts(row), QStringList({u"1"_s, u"A-1"_s, u"Фреза концевая"_s, u"10 / 3"_s, u"5"_s, u"ДСЕ-7"_s,
                                      u"Цех 40"_s, u"Сталь"_s, u"100,00"_s, u"З-1"_s, u"С-2"_s,
                                      u"12.03.2024"_s, QString(), u"Т-9"_s}));
    // Right-aligned cost: its text ends at the cell's right padding.
    const PageItem& cost = row.at(8);
    // "100,00" is 6 characters, so its start plus 6 fixed character widths must land 0.5 mm left
    // of the cell's right edge.
    QCOMPARE(cost.lines.first().x + 6 * FixedWidthMeasurer::charWidth, cost.rect.width() - 0.5);

    const QList<PageItem> summary = itemsOf(page, u"ReportSummary1"_s);
    // The summary starts right under the single 5 mm row: 65 + 5 = 70.
    QCOMPARE(summary.first().rect.top(), 70.0);
    QVERIFY(texts(summary).contains(u"Износ оснастки, план на II квартал"_s));

    // The page number: 10 mm above the bottom margin, right-aligned in 250..270 mm of the printable area.
    const QList<PageItem> footer = itemsOf(page, u"PageFooter1"_s);
    QCOMPARE(footer.size(), 1);
    QCOMPARE(footer.first().rect, QRectF(260, 190, 20, 5));
    QCOMPARE(footer.first().text(), u"1"_s);
}

void tst_reportlayout::shouldGrowEveryCellOfAWrappedRow()
{
    RequestFormData data;
    data.addLines(1);
    // 44 mm of room hold 29 characters: this name takes three lines.
    data.addLine({u"Фреза концевая твердосплавная для обработки пазов шириной 12 мм"_s, 5.0, QDate()});
    data.addLines(1);
    const ReportPage page = layoutForm(data).pages.first();

    const QList<PageItem> wrapped = itemsOf(page, u"MasterData1"_s, 1);
    QCOMPARE(wrapped.at(2).lines.size(), 3);
    // Three line spacings plus 0.25 mm twice; every cell of the row takes this height, not only
    // the wrapped one.
    const double height = 2 * 0.25 + 3 * FixedWidthMeasurer::lineSpacing;
    for (const PageItem& cell : wrapped) {
        // Row 0 ends at 65 + 5 = 70, so the wrapped row 1 starts there.
        QCOMPARE(cell.rect.top(), 70.0);
        QCOMPARE(cell.rect.height(), height);
    }
    // Neighbours touch: the frames of the columns and of the rows meet.
    for (qsizetype i = 1; i < wrapped.size(); ++i)
        QCOMPARE(wrapped.at(i).rect.left(), wrapped.at(i - 1).rect.right());
    // The next row starts exactly where the grown row ends.
    QCOMPARE(itemsOf(page, u"MasterData1"_s, 2).first().rect.top(), 70.0 + height);
}

void tst_reportlayout::shouldPaginate_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<int>("summaryPage");
    // Room for rows: page 1 from 65 to 190 mm (25 rows), later pages from 10 to 190 mm (36 rows).
    QTest::newRow("one page") << 1 << QList<int>{1} << 1;
    // 22 rows end at 65 + 22 × 5 = 175 mm; the summary does not fit in the 15 mm left, so it opens
    // page 2, which carries no rows.
    QTest::newRow("summary moves to a new page") << 22 << QList<int>{22, 0} << 2;
    // 25 + 36 = 61 rows fill two pages, leaving 9 for the third.
    QTest::newRow("three pages") << 70 << QList<int>{25, 36, 9} << 3;
    // 61 rows end at exactly 190 mm on page 2, so the summary alone takes page 3.
    QTest::newRow("page filled to the last millimetre") << 61 << QList<int>{25, 36, 0} << 3;
}

void tst_reportlayout::shouldPaginate()
{
    QFETCH(int, lines);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(int, summaryPage);
    RequestFormData data;
    data.addLines(lines);
    const ReportDocument document = layoutForm(data);

    QCOMPARE(document.pages.size(), rowsPerPage.size());
    int headers = 0, summaries = 0, nextRow = 0;
    for (const ReportPage& page : document.pages) {
        // page.number counts from 1, hence the minus one when indexing rowsPerPage.
        QCOMPARE(rowsOn(page).size(), rowsPerPage.at(page.number - 1));
        // Row indexes must run on across pages, none skipped or repeated at a break.
        for (const int row : rowsOn(page))
            QCOMPARE(row, nextRow++);
        // Only the footer may lie below 190 mm; the 1e-9 allows for rounding in summed band
        // heights.
        for (const PageItem& item : page.items)
            QVERIFY2(item.band == u"PageFooter1"_s || item.rect.bottom() <= 190.0 + 1e-9,
                     qPrintable(item.band));
        // Counted per page; with the checks after the loop the header must appear once, on the
        // first page.
        headers += itemsOf(page, u"Header1"_s).isEmpty() ? 0 : 1;
        if (!itemsOf(page, u"ReportSummary1"_s).isEmpty()) {
            ++summaries;
            QCOMPARE(page.number, summaryPage);
        }
        QCOMPARE(texts(itemsOf(page, u"PageFooter1"_s)), QStringList{QString::number(page.number)});
    }
    QCOMPARE(nextRow, lines);
    QCOMPARE(headers, 1);
    QVERIFY(!itemsOf(document.pages.first(), u"Header1"_s).isEmpty());
    QCOMPARE(summaries, 1);
}

void tst_reportlayout::shouldSumCostsInKopecks()
{
    RequestFormData data;
    // Whatever kind the column comes as: doubles that do not add up exactly, a decimal text rounded half
    // up, an integer, an empty cost.
    for (const QVariant& cost :
         {QVariant(0.1), QVariant(0.2), QVariant(u"1234.565"_s), QVariant(2), QVariant()})
        data.addLine({u"Резец"_s, cost, QDate()});
    const ReportDocument document = layoutForm(data);
    const ReportPage& page = document.pages.first();

    QStringList costs;
    for (int row = 0; row < 5; ++row)
        costs.append(itemsOf(page, u"MasterData1"_s, row).at(8).text());
    // The decimal text 1234.565 rounds half up to 1 234,57, and the empty cost prints nothing.
    QCOMPARE(costs,
             QStringList({u"0,10"_s, u"0,20"_s, u"1 234,57"_s.replace(u' ', nbsp), u"2,00"_s, QString()}));

    const QStringList summary = texts(itemsOf(page, u"ReportSummary1"_s));
    // Total in kopecks: 10 + 20 + 123457 + 200 = 123687, shown as 1 236,87.
    QCOMPARE(summary.mid(0, 3),
             QStringList({u"Итого:  "_s, u"1 236,87 ₽"_s.replace(u' ', nbsp), u" с НДС"_s}));
}

// The table's header prints right before its first row: a request without lines has none, and its
// summary follows the title.
void tst_reportlayout::shouldPrintNoTableHeaderAndZeroTotalWithoutLines()
{
    const RequestFormData data;
    const ReportPage page = layoutForm(data).pages.first();
    QVERIFY(itemsOf(page, u"Header1"_s).isEmpty());
    QVERIFY(rowsOn(page).isEmpty());
    const QList<PageItem> summary = itemsOf(page, u"ReportSummary1"_s);
    // With no header and no rows the summary sits right under the title, at 10 + 40 = 50.
    QCOMPARE(summary.first().rect.top(), 50.0);
    QCOMPARE(summary.at(1).text(), u"0,00 ₽"_s.replace(u' ', nbsp));
}

void tst_reportlayout::shouldRefuseFieldThatTheDataLacks()
{
    RequestFormData data;
    QStringList withoutCost = data.lines.fieldNames();
    // A lines source with every field except the cost field that the template reads.
    withoutCost.removeAll(u"ОриентСтоим"_s);
    const MemoryDataSource lacking(u"frxDBDataset_sp"_s, withoutCost);
    const QString error = errorOf([&] {
        layoutReport(readTemplateFile(requestFormTemplatePath()), {&data.request, &lacking},
                     FixedWidthMeasurer());
    });
    // The message must name both the source and the missing field.
    QVERIFY2(error.contains(u"в источнике данных «frxDBDataset_sp» нет поля «ОриентСтоим»"_s),
             qPrintable(error));
    // It must also point at the template file and a line in it.
    QVERIFY2(error.contains(u"Печать_Заявки.xml», строка "_s), qPrintable(error));

    const QString noSource = errorOf([&] {
        // Only the lines source is passed, so the request source the template also reads is
        // absent.
        layoutReport(readTemplateFile(requestFormTemplatePath()), {&data.lines}, FixedWidthMeasurer());
    });
    QVERIFY2(noSource.contains(u"источник данных «frxDBDataset_za» не передан"_s), qPrintable(noSource));
}

void tst_reportlayout::shouldMoveHeaderWithItsFirstRowAndCutRowTallerThanPage()
{
    // A 50 mm page with 40 mm of room: the title leaves 12 mm, enough for the header but not for its row.
    const ReportTemplate report = parseTemplate(R"(<report version="1">
        <page width="50" height="50" margins="5 5 5 5"/>
        <band kind="title" name="T" height="28"/>
        <band kind="header" name="H" height="8"><text x="0" y="0" w="40" h="8">head</text></band>
        <band kind="data" name="D" height="5" source="s">
          <text x="0" y="0" w="12" h="5" stretch="row" padding="0 0">[s."t"]</text>
        </band>
        </report>)"_ba,
                                                u"inline"_s);
    // The inline template gives 40 mm of room per page, a 28 mm title, an 8 mm header and
    // one-field rows of at least 5 mm.
    MemoryDataSource source(u"s"_s, {u"t"_s});
    source.appendRow({u"ab"_s});
    source.appendRow({QString(u'x').repeated(8 * 12)}); // 12 lines of 4 mm: taller than the 40 mm of room
    source.appendRow({u"cd"_s});
    const ReportDocument document = layoutReport(report, {&source}, FixedWidthMeasurer());

    // Page 1 holds only the title, since header 8 + row 5 = 13 mm exceeds the 12 mm left and the
    // header goes with its first row; page 2 has header and row 0, page 3 the cut row 1, page 4
    // row 2.
    QCOMPARE(document.pages.size(), 4);
    QVERIFY(itemsOf(document.pages[0], u"H"_s).isEmpty());
    QCOMPARE(itemsOf(document.pages[1], u"H"_s).first().rect.top(), 5.0);
    QCOMPARE(rowsOn(document.pages[1]), QList<int>{0});
    const PageItem cut = itemsOf(document.pages[2], u"D"_s, 1).first();
    // The oversized row is cut to the whole 40 mm of room, from the 5 mm margin down.
    QCOMPARE(cut.rect, QRectF(5, 5, 12, 40));
    // 40 mm holds 10 of its twelve 4 mm lines.
    QCOMPARE(cut.lines.size(), 10);
    // The cut is reported as one warning, not an error, and layout goes on.
    QCOMPARE(document.warnings.size(), 1);
    QCOMPARE(rowsOn(document.pages[3]), QList<int>{2});
}

QTEST_APPLESS_MAIN(tst_reportlayout)
#include "tst_reportlayout.moc"
