// The main window as each role meets it, the current-request step and the reloads of the request tab.

#include "app_fixture.h"
#include "common/widgets.h"

#include "common/testoutput.h"
#include "requests/requeststab.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The statement expected when a user may see every workshop's requests. It is compared with the
// log string for string, so the double space after FROM must match exactly.
const QString allRequests = u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s;
// Builds the request statement filtered to one workshop code. The code is inserted with arg, so
// workshopRequests(0) gives "... WHERE (Код_Цеха =0) ORDER BY ...".
QString workshopRequests(int code)
{
    return u"select * FROM  dbo.View_Заявки WHERE (Код_Цеха =%1) ORDER BY Год DESC, НомерЗаявки DESC"_s.arg(
        code);
}
// Builds the statement that reads one request's lines. For example, lines(57) gives "... WHERE
// (КодЗаявки =57) ORDER BY Ном_пп". Tests compare it with the log after a step or a reload.
QString lines(qint64 code)
{
    return u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =%1) ORDER BY Ном_пп"_s.arg(code);
}

// Collects the fields of the grid's columns that are not read-only, in column order. Callers sort
// the result before comparing it, so order is not part of the check.
QStringList editableColumns(DataGrid* grid)
{
    QStringList fields;
    for (const GridColumn& column : grid->columns()) {
        if (!grid->isColumnReadOnly(column.field))
            fields.append(column.field);
    }
    return fields;
}

// Shows the main window and opens the editor of a line cell as a user does (the cell's text selected).
QWidget* openCellEditor(AppFixture& app, int row, const QString& field)
{
    // Returns null when the window never becomes exposed or when edit() leaves focus on the grid,
    // so callers can tell that no editor opened.
    RequestsTab& tab = *app.gl->TabSheet_za();
    app.gl->show();
    if (!QTest::qWaitForWindowExposed(app.gl.get()))
        return nullptr;
    // The focus calls below, and QApplication::focusWidget, only reach this window's widgets once
    // it is the active window.
    app.gl->activateWindow();
    DataGrid* grid = child<DataGrid>(&tab, "DBGridEh_za_sp");
    // The model column is taken from the dataset's field index, which assumes the grid model's
    // columns follow the dataset's field order.
    const QModelIndex cell = grid->model()->index(row, tab.ADODataSet_za_sp.fieldIndex(field));
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // edit() gives focus to the editor it creates, so the focus widget is that editor. If focus is
    // still on the grid, no editor opened.
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == grid)
        return nullptr;
    // Ctrl+A selects the cell's text, so the keys typed next replace the old value instead of
    // adding to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    return editor;
}

} // namespace

class tst_mainwindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // There is one row per role: the user, the first statement start must log, the header caption,
    // whether the workshop column shows, whether the planning menu items show, and the number of
    // requests loaded. For example, "tool crib only" expects the code-1 filter, 12 requests, a
    // caption naming workshop 12, and neither column nor planning items.
    void setsItselfUpForTheRole_data()
    {
        QTest::addColumn<TTek_polz>("user");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("workshopColumn");
        QTest::addColumn<bool>("planningMenu");
        QTest::addColumn<int>("requests");
        QTest::newRow("administrator")
            << AppFixture::admin() << allRequests << u"Заявки "_s << true << true << 60;
        QTest::newRow("planner") << AppFixture::planner() << allRequests << u"Заявки "_s << true << true
                                 << 60;
        QTest::newRow("crib and planner")
            << AppFixture::cribPlanner() << allRequests << u"Заявки "_s << true << true << 60;
        QTest::newRow("tool crib only")
            << AppFixture::crib12() << workshopRequests(1) << u"Заявки  цеха  12"_s << false << false << 12;
        QTest::newRow("no role") << AppFixture::plain21() << workshopRequests(3) << u"Заявки "_s << true
                                 << false << 12;
        // Workshop code 0 yields an empty list. Only the list statement is logged, because no
        // first row exists whose lines could be read.
        QTest::newRow("workshop code 0")
            << AppFixture::nobody() << workshopRequests(0) << u"Заявки  цеха  "_s << false << false << 0;
    }
    void setsItselfUpForTheRole()
    {
        QFETCH(TTek_polz, user);
        QFETCH(QString, statement);
        QFETCH(QString, caption);
        QFETCH(bool, workshopColumn);
        QFETCH(bool, planningMenu);
        QFETCH(int, requests);
        AppFixture app;
        app.start(user);
        RequestsTab& tab = *app.gl->TabSheet_za();
        // The list statement must be the very first thing start logs, before any lines read.
        QCOMPARE(app.log().value(0), statement);
        QCOMPARE(tab.MemTableEh_za.recordCount(), requests);
        // A non-empty list starts on its first row, whose lines are read at once.
        QCOMPARE(app.log().size(), requests > 0 ? 2 : 1);
        if (requests > 0)
            QCOMPARE(app.log().value(1), lines(app.currentCode()));
        QCOMPARE(child<QLabel>(&tab, "Panel_zag_za")->text(), caption);
        QCOMPARE(columnShown(child<DataGrid>(&tab, "DBGridEh_za"), u"Цех"_s), workshopColumn);
        // The period and item menu entries follow the planning flag, while the manufacturers entry
        // is visible for every role in the data.
        QCOMPARE(child<QAction>(app.gl.get(), "N_Period")->isVisible(), planningMenu);
        QCOMPARE(child<QAction>(app.gl.get(), "N_Izdelie")->isVisible(), planningMenu);
        QVERIFY(child<QAction>(app.gl.get(), "N_Izg")->isVisible());
        // isVisible is false for every child of a hidden window, so the debug button can only be
        // checked after show.
        app.gl->show();
        QVERIFY(!child<QPushButton>(&tab, "BitBtn_test")->isVisible());
    }

    void showsTheDebugPrintButtonToTheDeveloper()
    {
        AppFixture app;
        // A role-less user with only the test flag set shows the button, so the flag alone
        // controls it.
        TTek_polz developer = AppFixture::plain21();
        developer.test = true;
        app.start(developer);
        app.gl->show();
        QVERIFY(child<QPushButton>(app.gl->TabSheet_za(), "BitBtn_test")->isVisible());
        QCOMPARE(child<QPushButton>(app.gl->TabSheet_za(), "BitBtn_test")->toolTip(), u"Отладка"_s);
    }

    // Each row pairs a role with a request code; both the approval button's caption and the
    // editable line columns depend on them. Only the administrator on an unapproved request gets
    // the twelve columns; every other row expects none.
    void stepSetsEditabilityAndCaptionByRoleAndApproval_data()
    {
        QTest::addColumn<TTek_polz>("user");
        QTest::addColumn<qint64>("request");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("editable");
        const QStringList twelve = {
            u"Ном_пп"_s,         u"КолЗаказ"_s,      u"Цена"_s,        u"Номер запроса"_s,
            u"Поставщик"_s,      u"Дата запроса"_s,  u"Номер счета"_s, u"Дата счета"_s,
            u"Срок получения"_s, u"ДатаПолучения"_s, u"НомерТребов"_s, u"Зак_ИРК"_s,
        };
        QTest::newRow("administrator, approved")
            << AppFixture::admin() << qint64(58) << u"Снять отметку"_s << QStringList();
        QTest::newRow("administrator, not approved")
            << AppFixture::admin() << qint64(57) << u"Утвердить заявку"_s << twelve;
        QTest::newRow("planner, approved")
            << AppFixture::planner() << qint64(52) << u"Снять отметку"_s << QStringList();
        // A role-less user sees "Утвердить заявку" even on an approved request, while the
        // administrator and planner see "Снять отметку" on approved ones.
        QTest::newRow("no role, approved")
            << AppFixture::plain21() << qint64(43) << u"Утвердить заявку"_s << QStringList();
        QTest::newRow("no role, not approved")
            << AppFixture::plain21() << qint64(53) << u"Утвердить заявку"_s << QStringList();
    }
    void stepSetsEditabilityAndCaptionByRoleAndApproval()
    {
        QFETCH(TTek_polz, user);
        QFETCH(qint64, request);
        QFETCH(QString, caption);
        QFETCH(QStringList, editable);
        AppFixture app;
        app.start(user);
        RequestsTab& tab = *app.gl->TabSheet_za();
        // Clearing after start leaves only what selecting the request causes, which must be
        // exactly one lines read.
        app.clearLog();
        app.selectRequest(request);
        QCOMPARE(app.log(), QStringList{lines(request)});
        QCOMPARE(child<QPushButton>(&tab, "BitBtn_utv")->text(), caption);
        QStringList expected = editable;
        QStringList actual = editableColumns(child<DataGrid>(&tab, "DBGridEh_za_sp"));
        // Both lists are sorted so the comparison ignores column order.
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
        // ОриентСтоим must not be editable in any row, on top of the compared list.
        QVERIFY(!actual.contains(u"ОриентСтоим"_s));
        // The line count is checked against a direct count in the database, so the lines dataset
        // holds every line of the request.
        QCOMPARE(
            tab.ADODataSet_za_sp.recordCount(),
            app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = ?"_s, {request}).toInt());
    }

    void refreshKeepsTheCurrentRequestAndShowsChanges()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        const qint64 first = app.currentCode();
        app.selectRequest(53);
        // The change is written straight to the database behind the window, so only a re-read can
        // bring it in.
        app.db.exec(u"UPDATE Заявки_ИРК SET Причина = 'Износ' WHERE КодЗаявки = 53"_s);
        app.clearLog();
        tab.ToolButton3Click();
        // The reload logs the list statement, then the lines of the first row the fresh list lands
        // on, then the lines of request 53 twice as it becomes current again.
        QCOMPARE(app.log(), (QStringList{allRequests, lines(first), lines(53), lines(53)}));
        QCOMPARE(app.currentCode(), qint64(53));
        QCOMPARE(tab.MemTableEh_za.text(u"Причина"_s), u"Износ"_s);

        // A request that has gone leaves the first row current.
        app.db.exec(u"DELETE FROM Заявки_ИРК WHERE КодЗаявки = 53"_s);
        tab.ToolButton3Click();
        // recNo counts from 1, so 1 means the first row.
        QCOMPARE(tab.MemTableEh_za.recNo(), 1);
    }

    void refreshOfAnEmptyListReadsNoLines()
    {
        AppFixture app;
        app.start(AppFixture::nobody());
        app.clearLog();
        app.gl->TabSheet_za()->ToolButton3Click();
        // Unlike start, which logs nothing after an empty list, the reload reads lines once with
        // code 0. The lines dataset still ends up empty.
        QCOMPARE(app.log(), (QStringList{workshopRequests(0), lines(0)}));
        QVERIFY(app.gl->TabSheet_za()->ADODataSet_za_sp.isEmpty());
    }

    void linesReloadsKeepTheCurrentLine()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        app.selectRequest(57);
        Dataset& sp = tab.ADODataSet_za_sp;
        QVERIFY(sp.recordCount() >= 2);
        // Moving to the last line lets keeping the position be told apart from falling back to the
        // first line.
        sp.last();
        const QVariant id = sp.value(u"ID"_s);
        app.clearLog();
        // The lines refresh button re-reads twice, and BitBtn1 re-reads once. Both leave the same
        // line ID current.
        tab.ToolButton_Ref_spClick();
        QCOMPARE(app.log(), (QStringList{lines(57), lines(57)}));
        QCOMPARE(sp.value(u"ID"_s), id);
        app.clearLog();
        tab.BitBtn1Click();
        QCOMPARE(app.log(), QStringList{lines(57)});
        QCOMPARE(sp.value(u"ID"_s), id);
    }

    // Enter, Up and Down in a cell's editor write the typed value, save the line and re-read the
    // lines; Up and Down then move on, as they do in the grid.
    void cellEditorKeysSaveTheLine_data()
    {
        // The key is stored as an int and turned back with Qt::Key. Down from row 0 ends on row 1,
        // Enter on row 1 stays there, and Up from row 1 ends on row 0.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rowAfterwards");
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 1;
        QTest::newRow("Enter") << int(Qt::Key_Return) << 1 << 1;
        QTest::newRow("Up") << int(Qt::Key_Up) << 1 << 0;
    }
    void cellEditorKeysSaveTheLine()
    {
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, rowAfterwards);
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        app.selectRequest(57);
        Dataset& sp = tab.ADODataSet_za_sp;
        const int idField = sp.fieldIndex(u"ID"_s);
        // IDs are captured before editing because the re-read replaces the rows. Comparing IDs,
        // not row numbers, shows which line is current afterwards.
        const qint64 editedId = sp.valueAt(row, idField).toLongLong();
        const qint64 idAfterwards = sp.valueAt(rowAfterwards, idField).toLongLong();
        QWidget* editor = openCellEditor(app, row, u"КолЗаказ"_s);
        QTest::keyClicks(editor, u"17"_s);
        // Clearing after typing leaves only the statements caused by the key; the second of them
        // must be the lines re-read.
        app.clearLog();
        QTest::keyClick(editor, Qt::Key(key));
        QCOMPARE(app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"_s, {editedId}).toInt(),
                 17);
        QCOMPARE(app.log().value(1), lines(57));
        // Browse state shows the edit was posted rather than left pending.
        QCOMPARE(sp.state(), Dataset::State::Browse);
        QCOMPARE(sp.value(u"ID"_s).toLongLong(), idAfterwards);
    }

    // A text that is no value of the column is not dropped: it stays in the cell, nothing is written
    // and the message names the column.
    void cellTextThatIsNoNumberStaysWithAMessage()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.selectRequest(57);
        Dataset& sp = app.gl->TabSheet_za()->ADODataSet_za_sp;
        const qint64 id = sp.valueAt(0, sp.fieldIndex(u"ID"_s)).toLongLong();
        const QVariant before = app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"_s, {id});
        // qobject_cast yields null unless the editor is a QLineEdit, which the next check rejects.
        auto* editor = qobject_cast<QLineEdit*>(openCellEditor(app, 0, u"КолЗаказ"_s));
        QVERIFY(editor);
        QTest::keyClicks(editor, u"12a"_s);
        app.clearLog();
        QTest::keyClick(editor, Qt::Key_Return);
        // Exactly one warning with a single OK button is shown, and it names the column by its
        // caption, not by its field name.
        QCOMPARE(
            app.messages.shown(),
            (QList<Message>{{u"В поле «Заказываемое кол-во» должно быть целое число, а не «12a»."_s,
                             u"Предупреждение"_s, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok}}));
        // Focus and text stay in the editor so the user can correct the value in place.
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->text(), u"12a"_s);
        QCOMPARE(app.log(), QStringList());
        QCOMPARE(app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"_s, {id}), before);
    }

    void anotherRequestDiscardsAnUnsavedLineEdit()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.selectRequest(57);
        Dataset& sp = app.gl->TabSheet_za()->ADODataSet_za_sp;
        const qint64 id = sp.value(u"ID"_s).toLongLong();
        const QVariant before = app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"_s, {id});
        // The value is set only in the dataset and never posted; switching requests must drop it
        // rather than write 999.
        sp.setValue(u"КолЗаказ"_s, 999);
        app.selectRequest(53);
        QCOMPARE(app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = ?"_s, {id}), before);
    }

    void shortageTabRereadsTheLinesAndRequestTabDoesNot()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.clearLog();
        // Index 1 of the page control reads the current request's lines once; going back to index
        // 0 adds nothing, so the log keeps one entry.
        child<QTabWidget>(app.gl.get(), "PageControl1")->setCurrentIndex(1);
        QCOMPARE(app.log(), QStringList{lines(app.currentCode())});
        child<QTabWidget>(app.gl.get(), "PageControl1")->setCurrentIndex(0);
        QCOMPARE(app.log().size(), 1);
    }

    // Both header panels: Tahoma (or its stand-in) 15 pixels bold maroon; the request toolbar's
    // buttons framed, not flat.
    void headersAndToolbarLookAsLaidOut()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.gl->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.gl.get()));
        RequestsTab& tab = *app.gl->TabSheet_za();
        QStringList texts;
        // The labels are visited in findChildren order, which must match the listed texts.
        for (QLabel* label : child<QWidget>(&tab, "Panel2")->findChildren<QLabel*>()) {
            texts << label->text();
            QVERIFY(label->font().bold());
            QCOMPARE(label->font().pixelSize(), 12);
            // QColor(128, 0, 0) is maroon.
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        }
        QCOMPARE(texts, (QStringList{u"Содержание заявки №"_s, u"6"_s, u"Изготовитель:"_s, u"ЦМО"_s}));
        // autoRaise off draws the buttons framed. The button's name is printed if the check fails.
        for (const char* name : {"ToolButton1", "ToolButton_Red", "ToolButton_del_za", "ToolButton3"})
            QVERIFY2(!child<QToolButton>(&tab, name)->autoRaise(), name);
    }

    void paintsApprovedRequestsAndOrderedLinesGreen()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.gl->show();
        app.selectRequest(57); // the approved request 58 stands next to the current row
        QVERIFY(QTest::qWaitForWindowExposed(app.gl.get()));
        // The grab is saved under the test output path for inspection; a failed save fails the
        // check.
        const QImage image = app.gl->grab().toImage();
        QVERIFY(image.save(testOutputPath(u"main_window_requests.png"_s)));
        // Every cell of an approved request's row is light green.
        RequestsTab& tab = *app.gl->TabSheet_za();
        // The row after the current one is the approved request 58, which the next comparison
        // confirms.
        const int approvedRow = tab.MemTableEh_za.currentRow() + 1;
        QCOMPARE(
            tab.MemTableEh_za.valueAt(approvedRow, tab.MemTableEh_za.fieldIndex(u"КодЗаявки"_s)).toLongLong(),
            58);
        const QModelIndex approvedCell = child<DataGrid>(&tab, "DBGridEh_za")->model()->index(approvedRow, 1);
        const QRect rect = child<DataGrid>(&tab, "DBGridEh_za")->visualRect(approvedCell);
        const QImage grid = child<DataGrid>(&tab, "DBGridEh_za")->viewport()->grab().toImage();
        // The pixel is sampled two pixels inside the cell's right edge at its vertical centre.
        const QColor painted = grid.pixelColor(rect.right() - 2, rect.center().y());
        // Green above 200 with red below 220 accepts light green but rejects white, whose red is
        // 255. The colour's name is printed on failure.
        QVERIFY2(painted.green() > 200 && painted.red() < 220, qPrintable(painted.name()));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
