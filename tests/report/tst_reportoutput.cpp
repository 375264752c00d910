/*
 * Exercises output with real fonts: buildReport lays out the request form from its template path
 * and data sources, exportPdf writes it, and the written bytes are checked for page count and
 * paper size. Other tests check that fixed labels survive real font measurement whole, that
 * pagesToPrint maps 1-based page ranges to 0-based indexes, that a write failure names the file in
 * a ReportError, and that ReportPreviewDialog opens on its first page.
 */
#include "report_fixture.h"

#include "report/reportengine.h"
#include "report/reporterror.h"
#include "report/reportpainter.h"
#include "report/reportpreviewdialog.h"
#include "report/templatereader.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Where a test leaves files for a person to look at; a temporary folder when none is given.
QString outputFolder(QTemporaryDir& fallback)
{
    const QString folder = qEnvironmentVariable("DEFICIT_TEST_OUTPUT");
    return folder.isEmpty() ? fallback.path() : folder;
}

// Two explicit lines, one with a long name that wraps and one whose cost is decimal text, then
// generated lines up to lineCount; every caller here passes at least 2.
RequestFormData sampleRequest(int lineCount)
{
    RequestFormData data;
    data.addLine(
        {u"Фреза концевая твердосплавная для обработки пазов шириной 12 мм"_s, 12500.5, QDate(2024, 4, 1)});
    data.addLine({u"Резец проходной"_s, u"1234567.891"_s, QDate(2024, 5, 20)});
    data.addLines(lineCount - 2);
    return data;
}

} // namespace

class tst_reportoutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldExportTheFormToPdf_data();
    void shouldExportTheFormToPdf();
    void shouldShowEveryFixedTextWholeWithRealFonts();
    void shouldSelectThePagesOfARange_data();
    void shouldSelectThePagesOfARange();
    void shouldNameTheFileThatCannotBeWritten();
    void shouldOpenThePreviewOnTheFirstPage();
};

void tst_reportoutput::shouldExportTheFormToPdf_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    QTest::newRow("request_one_page") << 2 << 1;
    QTest::newRow("request_three_pages") << 70 << 3;
}

void tst_reportoutput::shouldExportTheFormToPdf()
{
    QFETCH(int, lines);
    QFETCH(int, pages);
    const RequestFormData data = sampleRequest(lines);
    ReportDocument document = buildReport(requestFormTemplatePath(), data.sources());
    QCOMPARE(document.pages.size(), pages);
    QVERIFY(document.warnings.isEmpty());

    QTemporaryDir fallback;
    const QString path =
        QDir(outputFolder(fallback)).filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    exportPdf(document, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    // Each page object is written as /Type /Page followed by a newline or a space; requiring that
    // character keeps /Type /Pages out of the count.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), qsizetype(pages));
    // 290 × 210 mm in points, landscape.
    QVERIFY2(QRegularExpression(u"/MediaBox \\[0 0 822\\.\\d* 595\\.\\d*\\]"_s)
                 .match(QString::fromLatin1(pdf))
                 .hasMatch(),
             "the page is not 290 × 210 mm");
}

void tst_reportoutput::shouldShowEveryFixedTextWholeWithRealFonts()
{
    // Measured with the real fonts, no label of the form loses a line to its cell's height, and a one-line
    // row keeps its 5 mm.
    const RequestFormData data = sampleRequest(3);
    const ReportTemplate form = readTemplateFile(requestFormTemplatePath());
    const ReportDocument document = buildReport(requestFormTemplatePath(), data.sources());
    QCOMPARE(document.pages.size(), 1);
    const ReportPage& page = document.pages.first();
    const auto withoutBlanks = [](QString text) { return text.remove(QRegularExpression(u"\\s"_s)); };

    for (const ReportBand& band : form.bands) {
        // Data rows are skipped: their text comes from the data, not the template.
        if (band.kind == BandKind::MasterData)
            continue;
        const QList<PageItem> items = itemsOf(page, band.name);
        QCOMPARE(items.size(), band.objects.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString designed = band.objects.at(i).text;
            // Texts with field references in brackets depend on data and are skipped.
            if (designed.contains(u'['))
                continue;
            // Blanks are ignored because wrapping may split or drop them; every other character
            // must still be present.
            QCOMPARE(withoutBlanks(items.at(i).text()), withoutBlanks(designed));
            // A baseline inside the cell's height means that line is drawn within the cell, not
            // clipped off.
            for (const TextLine& line : items.at(i).lines)
                QVERIFY2(line.baseline < items.at(i).rect.height(), qPrintable(designed));
        }
    }
    // Row 2 is a generated line, expected to stay at the single-line height.
    for (const PageItem& cell : itemsOf(page, u"MasterData1"_s, 2))
        QCOMPARE(cell.rect.height(), 5.0);
}

void tst_reportoutput::shouldSelectThePagesOfARange_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QList<int>>("indexes");
    // An empty range selects every page.
    QTest::newRow("all pages") << QString() << QList<int>{0, 1, 2};
    QTest::newRow("from the second to the last") << u"2-3"_s << QList<int>{1, 2};
    QTest::newRow("single last page") << u"3"_s << QList<int>{2};
    QTest::newRow("first and last") << u"1,3"_s << QList<int>{0, 2};
    // A range past the last page selects nothing rather than failing.
    QTest::newRow("beyond the document") << u"4-6"_s << QList<int>{};
}

void tst_reportoutput::shouldSelectThePagesOfARange()
{
    QFETCH(QString, ranges);
    QFETCH(QList<int>, indexes);
    QCOMPARE(pagesToPrint(3, QPageRanges::fromString(ranges)), indexes);
}

void tst_reportoutput::shouldNameTheFileThatCannotBeWritten()
{
    const RequestFormData data = sampleRequest(2);
    const ReportDocument document = buildReport(requestFormTemplatePath(), data.sources());
    QTemporaryDir dir;
    // The folder in the path does not exist, so the file cannot be opened.
    const QString path = dir.filePath(u"нет такой папки/заявка.pdf"_s);
    // The warning is declared as expected; the test also fails if it is never emitted.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    try {
        exportPdf(document, path);
        QFAIL("no error for a file that cannot be written");
    } catch (const ReportError& e) {
        // The error must name the path in the platform's separators.
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(path)), qPrintable(e.text()));
    }
}

void tst_reportoutput::shouldOpenThePreviewOnTheFirstPage()
{
    const RequestFormData data = sampleRequest(70);
    // 70 lines give three pages.
    ReportDocument document = buildReport(requestFormTemplatePath(), data.sources());
    document.title = u"Заявка № 245"_s;
    ReportPreviewDialog dialog(document);

    QCOMPARE(dialog.pageCount(), 3);
    QCOMPARE(dialog.currentPage(), 1);
    // The first label shows the current page over the page count.
    QVERIFY(dialog.findChild<QLabel*>()->text() == u"1 / 3"_s);
    // The default PDF name is the document title plus .pdf.
    QVERIFY(dialog.defaultPdfPath().endsWith(u"/Заявка № 245.pdf"_s));
}

QTEST_MAIN(tst_reportoutput)
#include "tst_reportoutput.moc"
