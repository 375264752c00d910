// The program used with the keyboard alone: leaving grids by Tab, the filter row's own keys, the
// manufacturer picker's Enter, switching tabs and pressing buttons with Enter.

#include "app_fixture.h"

#include "common/testoutput.h"
#include "common/widgets.h"
#include "reference/form_izg.h"
#include "requests/requeststab.h"
#include "shortage/shortagetab.h"
#include "ui/datagrid.h"
#include "ui/gridheader.h"
#include "ui/keyboardhabits.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString allRequests = u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s;

// The main window shown and active, as a user sits in front of it.
bool showActive(AppFixture& app)
{
    app.gl->show();
    if (!QTest::qWaitForWindowExposed(app.gl.get()))
        return false;
    app.gl->activateWindow();
    QApplication::setActiveWindow(app.gl.get());
    return true;
}

bool inside(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

int requestCount(AppFixture& app)
{
    return app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК"_s).toInt();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

} // namespace

class tst_keyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tab leaves a grid for the next control and Shift+Tab comes back through its filter row; the
    // current request stays what it was.
    void tabLeavesEachGridBothWays_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("filterRow");
        QTest::newRow("request list") << u"DBGridEh_za"_s << true;
        QTest::newRow("lines") << u"DBGridEh_za_sp"_s << false;
        QTest::newRow("shortage list") << u"DBGridEh_def"_s << true;
    }
    void tabLeavesEachGridBothWays()
    {
        QFETCH(QString, grid);
        QFETCH(bool, filterRow);
        AppFixture app;
        app.start(AppFixture::admin());
        QVERIFY(showActive(app));
        if (grid == u"DBGridEh_def")
            child<QTabWidget>(app.gl.get(), "PageControl1")->setCurrentIndex(1);
        auto* view = child<DataGrid>(app.gl.get(), grid.toUtf8().constData());
        view->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), view);
        const qint64 request = app.currentCode();

        press(Qt::Key_Tab);
        QVERIFY2(!inside(QApplication::focusWidget(), view), "Tab stayed in the grid");
        QCOMPARE(app.currentCode(), request);

        view->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* back = QApplication::focusWidget();
        if (filterRow) {
            QVERIFY(view->titleHeader()->isFilterEditor(back));
            press(Qt::Key_Tab); // from the filter row into the rows
            QCOMPARE(QApplication::focusWidget(), view);
            view->titleHeader()->filterEditor(1)->setFocus(Qt::OtherFocusReason);
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(!inside(QApplication::focusWidget(), view), "Shift+Tab stayed in the grid");
        } else {
            QVERIFY2(!inside(back, view), "Shift+Tab stayed in the grid");
        }
        QCOMPARE(app.currentCode(), request);
    }

    // Enter in a filter cell applies the condition and Escape clears it; neither reaches the window,
    // which stays open, and the picker creates nothing.
    void filterCellKeysStayInTheFilter_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::newRow("directory") << false;
        QTest::newRow("picker") << true;
    }
    void filterCellKeysStayInTheFilter()
    {
        QFETCH(bool, picker);
        AppFixture app;
        app.start(AppFixture::admin());
        QVERIFY(showActive(app));
        bool checked = false;
        app.modals.enqueue([&](QDialog& dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
            auto* grid = child<DataGrid>(&dialog, "DBGridEh_Izg");
            const int all = grid->model()->rowCount();
            QLineEdit* filter = grid->titleHeader()->filterEditor(grid->dataset()->fieldIndex(u"Цех_Изг"_s));
            filter->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(filter, u"zzz"_s);
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QCOMPARE(grid->model()->rowCount(), 0);
            QTest::keyClick(filter, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            QCOMPARE(filter->text(), QString());
            QCOMPARE(grid->model()->rowCount(), all);
            checked = true;
            dialog.reject();
        });
        app.messages.setDefaultAnswer(QMessageBox::No);
        const int requests = requestCount(app);
        if (picker)
            child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        else
            app.gl->N_IzgClick();
        QVERIFY(checked);
        QCOMPARE(requestCount(app), requests);
    }

    // A condition typed in the directory's "Примечание" column does not follow the window into the
    // picker, which hides that column: the picker shows every manufacturer.
    void pickerDoesNotInheritTheDirectorysFilter()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        int directoryRows = -1;
        app.modals.enqueue([&](QDialog& dialog) {
            auto* grid = child<DataGrid>(&dialog, "DBGridEh_Izg");
            grid->setFilterText(u"Примечание"_s, u"нет такого"_s);
            directoryRows = grid->model()->rowCount();
        });
        app.gl->N_IzgClick();
        QCOMPARE(directoryRows, 0);
        int pickerRows = -1;
        app.modals.enqueue([&](QDialog& dialog) {
            pickerRows = child<DataGrid>(&dialog, "DBGridEh_Izg")->model()->rowCount();
        });
        app.messages.setDefaultAnswer(QMessageBox::No);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        QCOMPARE(pickerRows,
                 app.db.value(u"SELECT COUNT(*) FROM Таблица_Изг WHERE Цех_Изг IS NOT NULL"_s).toInt());
    }

    // With no manufacturer on the picker's list nothing can be chosen: OK cannot be pressed, Enter in
    // the rows does nothing, and a request is created only after "Создать заявку?".
    void creatingWithoutAManufacturerAlwaysAsks()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        QVERIFY(showActive(app));
        bool okEnabled = true;
        app.modals.enqueue([&](QDialog& dialog) {
            auto* grid = child<DataGrid>(&dialog, "DBGridEh_Izg");
            grid->setFilterText(u"Цех_Изг"_s, u"нет такого"_s);
            okEnabled = child<QPushButton>(&dialog, "BitBtn1")->isEnabled();
            grid->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(grid, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            dialog.accept(); // whatever closes it with OK, no manufacturer was chosen
        });
        app.messages.enqueueAnswer(QMessageBox::No);
        const int requests = requestCount(app);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        QVERIFY(!okEnabled);
        QCOMPARE(app.messages.texts(), QStringList{u"Создать заявку?"_s});
        QCOMPARE(requestCount(app), requests);
    }

    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp switch the tabs, also from inside a grid.
    void tabsSwitchFromAGrid()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        QVERIFY(showActive(app));
        auto* tabs = child<QTabWidget>(app.gl.get(), "PageControl1");
        child<DataGrid>(app.gl.get(), "DBGridEh_za")->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        child<DataGrid>(app.gl.get(), "DBGridEh_def")->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        press(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // Enter presses the focused button, as Space does.
    void enterPressesTheFocusedButton()
    {
        AppFixture app;
        ui::installKeyboardHabits(*QCoreApplication::instance());
        app.start(AppFixture::admin());
        QVERIFY(showActive(app));
        auto* refresh = child<QToolButton>(app.gl->TabSheet_za(), "ToolButton3");
        refresh->setFocus(Qt::TabFocusReason);
        app.clearLog();
        press(Qt::Key_Return);
        QTRY_VERIFY(!app.log().isEmpty());
        QCOMPARE(app.log().value(0), allRequests);
    }

    void menuHasMnemonics()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        QCOMPARE(child<QMenu>(app.gl.get(), "Menu_Spr")->title(), u"&Справочники"_s);
        QCOMPARE(child<QAction>(app.gl.get(), "N_Izg")->text(), u"&Изготовитель"_s);
        QCOMPARE(child<QAction>(app.gl.get(), "N_Period")->text(), u"&Период"_s);
        QCOMPARE(child<QAction>(app.gl.get(), "N_Izdelie")->text(), u"И&зделие"_s);
    }

    // The focused grid frames its current cell; a picture to look at.
    void focusedGridShowsItsCurrentCell()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        QVERIFY(showActive(app));
        auto* grid = child<DataGrid>(app.gl.get(), "DBGridEh_za");
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(grid->model()->index(1, 7));
        QApplication::processEvents();
        const QImage image = grid->grab().toImage();
        QVERIFY(image.save(testOutputPath(u"grid_focus.png"_s)));
        // The frame's dark line runs along the current cell's left edge, inside the highlighted row.
        const QRect cell = grid->visualRect(grid->currentIndex()).translated(grid->viewport()->pos());
        const QColor edge = image.pixelColor(cell.left() + 1, cell.center().y());
        QVERIFY2(edge.lightness() < 80, qPrintable(edge.name()));
    }
};

QTEST_MAIN(tst_keyboard)
#include "tst_keyboard.moc"
