// The preview window: it opens and saves a PDF with no printer and no print server, shows every button
// with its own picture, asks the print server for no longer than it may, starts printing with all pages,
// keeps the paper of page set-up, and reports a print job that did not go out.

#include "report_fixture.h"

#include "common/scripted.h"
#include "common/testoutput.h"
#include "report/reportpageview.h"
#include "report/reportpreviewdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A preview of the two-page request form whose modal dialogs run through a scripted runner.
class PreviewUnderTest
{
public:
    explicit PreviewUnderTest(PrintServer server)
        : preview(requestForm(40), nullptr, environment(std::move(server))),
          failures(&preview, &ReportPreviewDialog::failed)
    {
        preview.resize(1200, 800);
        preview.show();
    }

    void press(const QString& button)
    {
        QToolButton* found = toolButton(&preview, button);
        QVERIFY2(found, qPrintable(button));
        found->click();
    }
    QString label(int index) const { return preview.findChildren<QLabel*>().at(index)->text(); }

    ScriptedModalRunner runner;
    ReportPreviewDialog preview;
    QSignalSpy failures;

private:
    PreviewEnvironment environment(PrintServer server)
    {
        PreviewEnvironment result;
        result.runDialog = [this](QDialog& dialog) { return runner.run(dialog); };
        result.printServer = std::move(server);
        return result;
    }
};

// A print server that answers at once and lists no queue (jobs in these tests go to files).
PrintServer answering()
{
    return PrintServer([] { return QStringList(); });
}

} // namespace

class tst_reportpreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shouldOpenAndSavePdfWithoutPrinterOrPrintServer();
    void shouldShowEveryButtonWithItsOwnPictureAndName();
    void shouldZoomByTheUsualKeys();
    void shouldStartThePrintDialogWithAllPages();
    void shouldPrintOnThePaperOfPageSetup();
    void shouldGiveUpOnAPrintServerThatDoesNotAnswer_data();
    void shouldGiveUpOnAPrintServerThatDoesNotAnswer();
    void shouldReportAJobThatDidNotGoOut_data();
    void shouldReportAJobThatDidNotGoOut();

private:
    std::unique_ptr<PrintServerProbe> m_server;
};

void tst_reportpreview::initTestCase()
{
    m_server = std::make_unique<PrintServerProbe>();
    // No desktop icon theme: the buttons must not need one.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
}

void tst_reportpreview::shouldOpenAndSavePdfWithoutPrinterOrPrintServer()
{
    int questions = 0;
    PreviewUnderTest under(PrintServer([&] {
        ++questions;
        return QStringList();
    }));
    QCOMPARE(under.label(0), u"1 / 2"_s);
    QCOMPARE(under.label(1), u"Бумага: 290 × 210 мм, альбомная; масштаб 100 %"_s);
    under.press(u"Увеличить"_s);
    under.press(u"Страница целиком"_s);
    under.press(u"Следующая страница"_s);
    QCOMPARE(under.label(0), u"2 / 2"_s);
    under.press(u"Первая страница"_s);
    QCOMPARE(under.label(0), u"1 / 2"_s);
    under.preview.grab().save(testOutputPath(u"preview_own_paper.png"_s));

    const QString path = testOutputPath(u"preview_saved.pdf"_s);
    QFile::remove(path);
    under.runner.enqueue([&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        QCOMPARE(files.windowTitle(), u"Сохранить в PDF"_s);
        files.selectFile(path);
        dialog.done(QDialog::Accepted);
    });
    under.press(u"Сохранить в PDF"_s);
    QCOMPARE(under.failures.size(), 0);
    QCOMPARE(readPdf(path).size(), 2);

    QCOMPARE(questions, 0);
    QCOMPARE(m_server->connections(), 0);
    // The probe does hear a printer being made: the zero above means something.
    QPrinter printer;
    QVERIFY(m_server->connections() > 0);
}

void tst_reportpreview::shouldShowEveryButtonWithItsOwnPictureAndName()
{
    PreviewUnderTest under(answering());
    const QToolBar* bar = under.preview.findChild<QToolBar*>();
    QStringList buttons;
    for (QAction* action : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (!button)
            continue;
        const QImage picture = button->icon().pixmap(24).toImage();
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) > 0;
        QVERIFY2(drawn, qPrintable(button->text()));
        QCOMPARE(button->toolTip(), button->text());
        const bool captioned = button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        buttons.append(button->text() + (captioned ? u" (подпись)"_s : u" (подсказка)"_s));
    }
    QCOMPARE(buttons, (QStringList{u"Печать (подпись)"_s, u"Сохранить в PDF (подпись)"_s,
                                   u"Параметры страницы (подпись)"_s, u"Увеличить (подсказка)"_s,
                                   u"Уменьшить (подсказка)"_s, u"Масштаб 100 % (подсказка)"_s,
                                   u"По ширине страницы (подсказка)"_s, u"Страница целиком (подсказка)"_s,
                                   u"Первая страница (подсказка)"_s, u"Предыдущая страница (подсказка)"_s,
                                   u"Следующая страница (подсказка)"_s, u"Последняя страница (подсказка)"_s,
                                   u"Закрыть (подсказка)"_s}));
}

// Ctrl++, Ctrl+- and Ctrl+0 zoom the preview, wherever its focus is.
void tst_reportpreview::shouldZoomByTheUsualKeys()
{
    PreviewUnderTest under(answering());
    QVERIFY(QTest::qWaitForWindowExposed(&under.preview));
    under.preview.activateWindow();
    QApplication::setActiveWindow(&under.preview);
    auto* view = under.preview.findChild<ReportPageView*>();
    QVERIFY(view);
    view->setZoomFactor(1.0);
    QTest::keyClick(&under.preview, Qt::Key_Plus, Qt::ControlModifier);
    const double larger = view->zoomFactor();
    QVERIFY2(larger > 1.0, qPrintable(QString::number(larger)));
    QTest::keyClick(&under.preview, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&under.preview, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(view->zoomFactor() < 1.0);
    QTest::keyClick(&under.preview, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view->zoomFactor(), 1.0);
}

void tst_reportpreview::shouldStartThePrintDialogWithAllPages()
{
    PreviewUnderTest under(answering());
    bool shown = false;
    under.runner.enqueue([&](QDialog& dialog) {
        auto& print = static_cast<QPrintDialog&>(dialog);
        shown = true;
        QCOMPARE(print.printRange(), QAbstractPrintDialog::AllPages);
        QCOMPARE(print.fromPage(), 1);
        QCOMPARE(print.toPage(), 2);
        QVERIFY(dialog.findChild<QRadioButton*>(u"printAll"_s)->isChecked());
        QCOMPARE(dialog.findChild<QSpinBox*>(u"to"_s)->value(), 2);
        dialog.grab().save(testOutputPath(u"print_dialog.png"_s));
    });
    under.press(u"Печать"_s);
    QVERIFY(shown);
    QCOMPARE(under.failures.size(), 0);
}

void tst_reportpreview::shouldPrintOnThePaperOfPageSetup()
{
    PreviewUnderTest under(answering());
    under.runner.enqueue([](QDialog& dialog) {
        // Page set-up hands the user's choice to the printer only when its own exec() returns, as it does
        // under the program's modal runner; the choice is made once that event loop runs.
        dialog.hide();
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto* sizes = dialog.findChild<QComboBox*>(u"pageSizeCombo"_s);
            sizes->setCurrentIndex(sizes->findText(u"Letter"_s, Qt::MatchStartsWith));
            dialog.findChild<QRadioButton*>(u"portrait"_s)->click();
            dialog.accept();
        });
        dialog.exec();
    });
    under.press(u"Параметры страницы"_s);
    QCOMPARE(under.preview.paper().pageSize().id(), QPageSize::Letter);
    QCOMPARE(under.preview.paper().orientation(), QPageLayout::Portrait);
    QCOMPARE(under.label(1), u"Бумага: Letter, книжная; масштаб 75 %"_s);
    under.preview.grab().save(testOutputPath(u"preview_page_setup_letter.png"_s));

    const QString path = testOutputPath(u"printed_after_page_setup.pdf"_s);
    QFile::remove(path);
    under.runner.enqueue([&](QDialog& dialog) {
        static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(path);
        dialog.done(QDialog::Accepted);
    });
    under.press(u"Печать"_s);
    QCOMPARE(under.failures.size(), 0);
    const QList<PdfPage> pages = readPdf(path);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.first().size, QSizeF(612, 792));
}

void tst_reportpreview::shouldGiveUpOnAPrintServerThatDoesNotAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("print") << u"Печать"_s;
    QTest::newRow("page set-up") << u"Параметры страницы"_s;
}

void tst_reportpreview::shouldGiveUpOnAPrintServerThatDoesNotAnswer()
{
    QFETCH(QString, button);
    // Answers only when the test lets it, long after the preview has stopped waiting.
    auto answer = std::make_shared<QSemaphore>();
    PreviewUnderTest under(PrintServer(
        [answer] {
            answer->acquire();
            return QStringList{u"Офис"_s};
        },
        50ms));
    under.press(button);
    answer->release();

    QCOMPARE(under.failures.size(), 1);
    QCOMPARE(under.failures.first().first().toString(),
             u"Сервер печати не отвечает: список принтеров не получен. Повторите печать позже или сохраните "
             "отчёт в PDF."_s);
    QVERIFY(under.runner.titles().isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(under.preview.isVisible());
}

void tst_reportpreview::shouldReportAJobThatDidNotGoOut_data()
{
    QTest::addColumn<QStringList>("queues"); // what the print server lists after the dialog
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("queue the print server does not have")
        << QStringList{u"Офис"_s} << u"Нет_такой_очереди"_s << QString()
        << u"Принтер «Нет_такой_очереди» не принял задание: на сервере печати нет такой очереди."_s;
    // So CUPS answers when its server has gone.
    QTest::newRow("print server with no queue at all")
        << QStringList() << u"Офис"_s << QString()
        << u"Принтер «Офис» не принял задание: сервер печати недоступен или не знает ни одной очереди."_s;
    QTest::newRow("file in a folder that does not exist")
        << QStringList{u"Офис"_s} << QString() << u"/нет такой папки/заявка.pdf"_s
        << u"Не удаётся записать файл /нет такой папки/заявка.pdf"_s;
}

void tst_reportpreview::shouldReportAJobThatDidNotGoOut()
{
    QFETCH(QStringList, queues);
    QFETCH(QString, queue);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The print server answers before the dialog opens, then as the row says.
    auto asked = std::make_shared<int>(0);
    PreviewUnderTest under(
        PrintServer([asked, queues] { return ++*asked == 1 ? QStringList{u"Офис"_s} : queues; }));
    under.runner.enqueue([&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFileName(file);
        // What a printer object holds for a queue that was removed after the dialog listed it.
        if (!queue.isEmpty())
            printer->printEngine()->setProperty(QPrintEngine::PPK_PrinterName, queue);
        dialog.done(QDialog::Accepted);
    });
    under.press(u"Печать"_s);
    QCOMPARE(under.failures.size(), 1);
    QCOMPARE(under.failures.first().first().toString(), message);
    // The user can try again or save a PDF.
    QVERIFY(under.preview.isVisible());
}

QTEST_MAIN(tst_reportpreview)
#include "tst_reportpreview.moc"
