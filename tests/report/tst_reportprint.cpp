// Printing the form on paper through the preview's print button, as the print dialog leaves the printer:
// whatever paper was chosen, every text of the form is on the pages and nothing lies beyond their edges.
// The printers are PDF printers writing a file; the PDF is read back with pdftotext.

#include "report_fixture.h"

#include "common/scripted.h"
#include "common/testoutput.h"
#include "report/reportpainter.h"
#include "report/reportpreviewdialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Words of the form on each of its two pages, the columns and signatures at its right edge among them.
const QStringList firstPageWords = u"Разрешаю: ОГТ 275-5-4 Начальнику ОПП Заявка № 245 "
                                   "товароматериальных ценностей п/п Ориентир. стоимость "
                                   "запроса счёта Срок получен. Дата треб. "
                                   "01.04.2024 20.05.2024 Т-9 A-21 1"_s.split(u' ');
const QStringList lastPageWords = u"A-40 Итого: 868,39 ₽ НДС Причина (основание): "
                                  "Согласовано: Главный метролог Волков Смирнова "
                                  "отдела Исполнитель Иванов Тел. 2"_s.split(u' ');
const QList<QStringList> formWords{firstPageWords, lastPageWords};

bool near(double actual, double expected)
{
    return std::abs(actual - expected) <= 0.5;
}

} // namespace

class tst_reportprint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shouldPrintTheWholeFormOnThePaperChosen_data();
    void shouldPrintTheWholeFormOnThePaperChosen();
    void shouldExportOnTheFormsOwnPaperAsDesigned();

private:
    std::unique_ptr<PrintServerProbe> m_server;
};

void tst_reportprint::initTestCase()
{
    // Printer objects get no answer from a print server, whatever this machine runs.
    m_server = std::make_unique<PrintServerProbe>();
}

void tst_reportprint::shouldPrintTheWholeFormOnThePaperChosen_data()
{
    QTest::addColumn<QPageSize>("size");
    QTest::addColumn<QPageLayout::Orientation>("orientation");
    QTest::addColumn<QSizeF>("paper");    // points, as the PDF gives it
    QTest::addColumn<double>("left");     // mm from the paper's left edge to "Разрешаю:"
    QTest::addColumn<double>("distance"); // mm from "Разрешаю:" to "ОГТ", 200 mm on the form

    QTest::newRow("A4 portrait") << QPageSize(QPageSize::A4) << QPageLayout::Portrait << QSizeF(595, 842)
                                 << 5.357 << 142.857;
    QTest::newRow("A4 landscape") << QPageSize(QPageSize::A4) << QPageLayout::Landscape << QSizeF(842, 595)
                                  << 12.5 << 200.0;
    QTest::newRow("Letter portrait") << QPageSize(QPageSize::Letter) << QPageLayout::Portrait
                                     << QSizeF(612, 792) << 5.368 << 147.071;
    QTest::newRow("Letter landscape")
        << QPageSize(QPageSize::Letter) << QPageLayout::Landscape << QSizeF(792, 612) << 5.481 << 192.429;
}

void tst_reportprint::shouldPrintTheWholeFormOnThePaperChosen()
{
    QFETCH(QPageSize, size);
    QFETCH(QPageLayout::Orientation, orientation);
    QFETCH(QSizeF, paper);
    QFETCH(double, left);
    QFETCH(double, distance);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    const QString path = testOutputPath(u"printed_%1.pdf"_s.arg(name));
    QFile::remove(path);

    ScriptedModalRunner runner;
    PreviewEnvironment environment;
    environment.runDialog = [&](QDialog& dialog) { return runner.run(dialog); };
    environment.printServer = PrintServer([] { return QStringList(); });
    const ReportDocument document = requestForm(40);
    QCOMPARE(document.pages.size(), 2);
    ReportPreviewDialog preview(document, nullptr, environment);
    QSignalSpy failures(&preview, &ReportPreviewDialog::failed);
    preview.resize(1200, 800);
    preview.show();
    // What the print dialog leaves in the printer when the user picks this paper and prints to a file.
    runner.enqueue([&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFileName(path);
        printer->setPageLayout(
            QPageLayout(size, orientation, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
        dialog.done(QDialog::Accepted);
    });
    toolButton(&preview, u"Печать"_s)->click();
    QCOMPARE(failures.size(), 0);
    QCOMPARE(runner.pendingActions(), 0);
    preview.grab().save(testOutputPath(u"preview_%1.png"_s.arg(name)));

    const QList<PdfPage> pages = readPdf(path);
    QCOMPARE(pages.size(), 2);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PdfPage& page = pages.at(i);
        QVERIFY(std::abs(page.size.width() - paper.width()) < 1 &&
                std::abs(page.size.height() - paper.height()) < 1);
        for (const QString& text : formWords.at(i))
            QVERIFY2(page.word(text),
                     qPrintable(u"page %1 lacks %2: %3"_s.arg(i + 1).arg(text, page.texts().join(u' '))));
        // Nothing beyond the paper, nothing in the printer's 5 mm margins (half a millimetre spare for the
        // boxes of the glyphs).
        const double margin = 4.5 * pointsPerMm;
        const QRectF inside = QRectF(QPointF(0, 0), page.size).adjusted(margin, margin, -margin, -margin);
        for (const PdfWord& word : page.words)
            QVERIFY2(inside.contains(word.box), qPrintable(word.text));
    }
    const PdfWord* allow = pages.first().word(u"Разрешаю:"_s);
    const PdfWord* standard = pages.first().word(u"ОГТ"_s);
    QVERIFY2(near(allow->box.left() / pointsPerMm, left),
             qPrintable(QString::number(allow->box.left() / pointsPerMm)));
    const double apart = (standard->box.left() - allow->box.left()) / pointsPerMm;
    QVERIFY2(near(apart, distance), qPrintable(QString::number(apart)));
}

void tst_reportprint::shouldExportOnTheFormsOwnPaperAsDesigned()
{
    const QString path = testOutputPath(u"exported_own_paper.pdf"_s);
    exportPdf(requestForm(40), path);
    const QList<PdfPage> pages = readPdf(path);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.first().size, QSizeF(822, 595));
    // The title block's texts where the template puts them: 10 mm margin, 0.5 mm padding; 200 mm apart.
    const PdfWord* allow = pages.first().word(u"Разрешаю:"_s);
    const PdfWord* standard = pages.first().word(u"ОГТ"_s);
    QVERIFY(near(allow->box.left() / pointsPerMm, 10.5));
    QVERIFY(near(allow->box.top() / pointsPerMm, 10.25));
    QVERIFY(near(standard->box.left() / pointsPerMm, 210.5));
    QVERIFY(near(standard->box.top() / pointsPerMm, 10.25));
}

QTEST_MAIN(tst_reportprint)
#include "tst_reportprint.moc"
