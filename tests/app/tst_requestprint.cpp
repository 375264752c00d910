// Printing the current request: the lines re-read first, the form built from the template, the
// preview shown; a template that is missing or cannot be built gives a message and no preview.

#include "app_fixture.h"
#include "common/widgets.h"

#include "common/testoutput.h"
#include "report/reportengine.h"
#include "report/reportpainter.h"
#include "report/reportpreviewdialog.h"
#include "requests/requestprinter.h"
#include "requests/requeststab.h"
#include "ui/guard.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Collects the text of every item placed by the named band, page by page in order; a band that
// places nothing gives an empty list.
QStringList texts(const ReportDocument& document, const QString& band)
{
    QStringList result;
    for (const ReportPage& page : document.pages) {
        for (const PageItem& item : page.items) {
            if (item.band == band)
                result.append(item.text());
        }
    }
    return result;
}

} // namespace

class tst_requestprint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The preview dialog is modal, so its handler only records the page count and maximised state
    // for the checks after the click.
    void printButtonShowsThePreviewOfTheStoredLines()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        app.selectRequest(57);
        // A line changed in the database after the request was chosen prints as it is now.
        app.db.exec(u"UPDATE Заявки_ИРК_специф SET КолЗаказ = 321 WHERE КодЗаявки = 57 AND Ном_пп = 1"_s);
        int pages = 0;
        bool maximised = false;
        app.modals.enqueue([&](QDialog& dialog) {
            auto& preview = static_cast<ReportPreviewDialog&>(dialog);
            pages = preview.pageCount();
            maximised = preview.windowState().testFlag(Qt::WindowMaximized);
        });
        app.clearLog();
        child<QPushButton>(&tab, "BitBtn_print_za")->click();
        QVERIFY(app.messages.shown().isEmpty());
        // The log holds exactly one query, the lines of 57 read again, which is why the 321
        // written after choosing the request can appear.
        QCOMPARE(app.log(),
                 QStringList{u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =57) ORDER BY Ном_пп"_s});
        QCOMPARE(pages, 1);
        QVERIFY(maximised);
        // The form went through every line: the lines grid stands on the last one.
        QCOMPARE(tab.ADODataSet_za_sp.recNo(), tab.ADODataSet_za_sp.recordCount());
        // More than one line is needed, since with a single line recNo and recordCount would match
        // anyway.
        QVERIFY(tab.ADODataSet_za_sp.recordCount() > 1);

        // A second document built straight from the same template lets the test read the texts.
        // The "6" in the title band matches the preview title "Заявка № 6" checked in the next
        // test.
        const ReportDocument document = RequestPrinter(tab, &tab).build(requestFormTemplatePath());
        QVERIFY(texts(document, u"MasterData1"_s).contains(u"321"_s));
        QVERIFY(texts(document, u"ReportTitle1"_s).contains(u"6"_s));
        // Column 7 shows the request's manufacturer on every row.
        QCOMPARE(texts(document, u"MasterData1"_s).count(u"ИЦ"_s), tab.ADODataSet_za_sp.recordCount());
        exportPdf(document, testOutputPath(u"request_57.pdf"_s));
        QVERIFY(QFile::exists(testOutputPath(u"request_57.pdf"_s)));
    }

    void aFailureInThePreviewIsTheStandardErrorMessage()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        app.selectRequest(57);
        QTemporaryDir dir;
        // The folder named in this path is never created, so saving the PDF there must fail.
        const QString path = dir.filePath(u"нет такой папки/заявка.pdf"_s);
        QStringList nested;
        // Handlers run in the order the dialogs open. The preview's comes first, then the file
        // dialog's, which opens from the preview's save button while the preview is still showing.
        app.modals.enqueue([&](QDialog& preview) {
            // Maximising and the scroll bars take effect through queued events.
            QCoreApplication::processEvents();
            preview.setWindowState(Qt::WindowNoState);
            preview.resize(1280, 800);
            QCoreApplication::processEvents();
            // Saves a screenshot of the preview at 1280 by 800 into the test output folder.
            preview.grab().save(testOutputPath(u"request_preview.png"_s));
            for (QToolButton* button : preview.findChildren<QToolButton*>())
                if (button->text() == u"Сохранить в PDF"_s)
                    button->click();
            // The preview stays open after the failure: the user can try again.
            QVERIFY(preview.isVisible());
        });
        // The file dialog opens through the program's modal runner like any other window.
        app.modals.enqueue([&](QDialog& files) {
            static_cast<QFileDialog&>(files).selectFile(path);
            files.done(QDialog::Accepted);
        });
        child<QPushButton>(&tab, "BitBtn_print_za")->click();

        // titles() records each modal window opened: the preview, then the file dialog.
        QCOMPARE(app.modals.titles(), (QStringList{u"Заявка № 6"_s, u"Сохранить в PDF"_s}));
        QCOMPARE(app.messages.shown().size(), 1);
        const Message& shown = app.messages.shown().first();
        QVERIFY2(shown.text.startsWith(u"Не удаётся записать файл "_s) &&
                     shown.text.endsWith(u"нет такой папки/заявка.pdf"_s),
                 qPrintable(shown.text));
        QCOMPARE(shown.icon, QMessageBox::Critical);
    }

    void templateProblemsAreReportedWithoutPreview_data()
    {
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        // The missing-file message must also name the path, which is checked below.
        QTest::newRow("missing file") << QString() << u"Не найден файл шаблона отчёта"_s;
        // An unclosed page element makes the template unreadable; the message only has to contain
        // "строка".
        QTest::newRow("malformed file") << u"<report version=\"1\"><page"_s << u"строка"_s;
        QTest::newRow("field the data lacks")
            << u"<report version=\"1\"><page width=\"290\" height=\"210\" margins=\"10 10 10 10\"/>"
               "<band kind=\"data\" name=\"MasterData1\" height=\"5\" source=\"frxDBDataset_sp\">"
               "<text x=\"0\" y=\"0\" w=\"10\" "
               "h=\"5\">[frxDBDataset_sp.\"НетТакого\"]</text></band></report>"_s
            << u"НетТакого"_s;
    }
    void templateProblemsAreReportedWithoutPreview()
    {
        QFETCH(QString, content);
        QFETCH(QString, message);
        AppFixture app;
        app.start(AppFixture::admin());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Печать_Заявки.xml"_s);
        // Only non-empty content is written, so the missing-file row leaves the path absent inside
        // the temporary folder.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        RequestPrinter printer(*app.gl->TabSheet_za(), app.gl.get());
        // The build runs under ui::guarded, which is expected to return false after exactly one
        // message.
        QVERIFY(!ui::guarded(app.messages, [&] { printer.build(path); }));
        QCOMPARE(app.messages.shown().size(), 1);
        QVERIFY2(app.messages.shown().first().text.contains(message),
                 qPrintable(app.messages.shown().first().text));
        if (content.isEmpty())
            QVERIFY(app.messages.shown().first().text.contains(path));
        // No modal window opened, so a template problem stops everything before the preview.
        QVERIFY(app.modals.titles().isEmpty());
    }
};

QTEST_MAIN(tst_requestprint)
#include "tst_requestprint.moc"
