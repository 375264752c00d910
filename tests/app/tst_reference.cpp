// The manufacturer window as directory and picker, and the averaging-period windows.

#include "app_fixture.h"
#include "common/testoutput.h"
#include "common/widgets.h"

#include "reference/form_izg.h"
#include "reference/form_period.h"
#include "requests/requeststab.h"
#include "ui/boundcontrols.h"
#include "ui/datagrid.h"
#include "ui/recordnavigator.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The procedure the period list runs before re-reading. The refresh checks expect it right before
// periodList.
const QString periodProcedure = u"exec prov_add_Период_ТипОсн"_s;
// The period list statement exactly as it is logged, including its CRLF breaks and indentation,
// because the comparisons use string equality.
const QString periodList =
    u"SELECT TOP (100) PERCENT dbo.Период_ТипОсн.ID, dbo.Таблица_Виды_Оснастки.Вид_Оснастки, "
    "dbo.Таблица_Типы_Оснастки.Тип_Оснастки, \r\n"
    "               dbo.Период_ТипОсн.КолМесяцев\r\n"
    "FROM  dbo.Таблица_Типы_Оснастки INNER JOIN\r\n"
    "               dbo.Период_ТипОсн ON dbo.Таблица_Типы_Оснастки.Код_Типа = dbo.Период_ТипОсн.Код_Типа "
    "INNER "
    "JOIN\r\n"
    "               dbo.Таблица_Виды_Оснастки ON dbo.Таблица_Типы_Оснастки.Признак_Группы = "
    "dbo.Таблица_Виды_Оснастки.Признак_Оснастки\r\n"
    "ORDER BY dbo.Таблица_Виды_Оснастки.Вид_Оснастки, dbo.Таблица_Типы_Оснастки.Тип_Оснастки"_s;

} // namespace

class tst_reference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The window is opened three times. Each enqueued handler runs on the next modal dialog, in
    // enqueue order, and checks the mode that opening set up.
    void manufacturerWindowSetsItselfUpForEachOpening()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        // First as the picker of a new request …
        app.modals.enqueue([](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            QCOMPARE(form.windowTitle(), u"Выберите Изготовителя"_s);
            QVERIFY(!child<QWidget>(&form, "Panel1")->isVisible());
            QVERIFY(child<QWidget>(&form, "Panel2")->isVisible());
            QVERIFY(!columnShown(child<DataGrid>(&form, "DBGridEh_Izg"), u"Примечание"_s));
            QVERIFY(child<DataGrid>(&form, "DBGridEh_Izg")->isReadOnly());
            child<DataGrid>(&form, "DBGridEh_Izg")->dataset()->locate(u"Цех_Изг"_s, u"ЦМО"_s);
            child<QPushButton>(&form, "BitBtn1")->click();
        });
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        // … then as the directory, which Enter closes.
        int result = -1;
        app.modals.enqueue([&](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            QCOMPARE(form.windowTitle(), u"Изготовители"_s);
            QVERIFY(child<QWidget>(&form, "Panel1")->isVisible());
            QVERIFY(!child<QWidget>(&form, "Panel2")->isVisible());
            QVERIFY(columnShown(child<DataGrid>(&form, "DBGridEh_Izg"), u"Примечание"_s));
            QVERIFY(!child<DataGrid>(&form, "DBGridEh_Izg")->isReadOnly());
            QCOMPARE(child<RecordNavigator>(&form, "cxDBNavigator1")
                         ->button(RecordNavigator::Button::Append)
                         ->toolTip(),
                     u"Добавить запись"_s);
            QVERIFY(form.grab().save(testOutputPath(u"form_izg_directory.png"_s)));
            // Enter in the grid accepts the dialog. The result is read inside the handler, while
            // the dialog still exists.
            QTest::keyClick(child<DataGrid>(&form, "DBGridEh_Izg"), Qt::Key_Return);
            result = form.result();
        });
        app.gl->N_IzgClick();
        QCOMPARE(result, int(QDialog::Accepted));
        // The picker opens on the manufacturer that was current when the window last closed.
        app.modals.enqueue([](QDialog& dialog) {
            QCOMPARE(child<DataGrid>(&dialog, "DBGridEh_Izg")->dataset()->text(u"Цех_Изг"_s), u"ЦМО"_s);
        });
        // From here on, any message box that asks a question is answered No.
        app.messages.setDefaultAnswer(QMessageBox::No);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        // titles records each modal dialog's title in the order it opened.
        QCOMPARE(app.modals.titles(),
                 (QStringList{u"Выберите Изготовителя"_s, u"Изготовители"_s, u"Выберите Изготовителя"_s}));
    }

    // Enter in a cell's editor writes the typed value and the row before the directory closes, so
    // nothing stays only in memory.
    void enterInACellEditorWritesTheRowBeforeTheDirectoryCloses()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        int result = -1;
        app.modals.enqueue([&](QDialog& dialog) {
            // The dialog must be exposed and active before focus can reach the cell editor.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.activateWindow();
            auto* grid = child<DataGrid>(&dialog, "DBGridEh_Izg");
            Dataset& list = *grid->dataset();
            QVERIFY(list.locate(u"Цех_Изг"_s, u"ЦМО"_s));
            const QModelIndex cell =
                grid->model()->index(list.currentRow(), list.fieldIndex(u"Предприятие"_s));
            grid->setFocus();
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor && editor != grid);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, u"Plant-3"_s);
            // One Enter both commits the typed value and closes the dialog, which the result and
            // visibility checks confirm.
            QTest::keyClick(editor, Qt::Key_Return);
            result = dialog.result();
            QVERIFY(!dialog.isVisible());
        });
        app.gl->N_IzgClick();
        QCOMPARE(result, int(QDialog::Accepted));
        // Reading back from the database shows the row was written, not just kept in memory.
        QCOMPARE(app.db.value(u"SELECT Предприятие FROM Таблица_Изг WHERE Цех_Изг = 'ЦМО'"_s).toString(),
                 u"Plant-3"_s);
    }

    void directoryWritesAppendedRowsWithKeysFromTheDatabase()
    {
        AppFixture app;
        app.start(AppFixture::plain21());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            Dataset& list = *child<DataGrid>(&form, "DBGridEh_Izg")->dataset();
            // Append adds an empty row, and the handler sets no key for it.
            child<RecordNavigator>(&form, "cxDBNavigator1")->trigger(RecordNavigator::Button::Append);
            list.setValue(u"Цех_Изг"_s, u"Цех 61"_s);
            list.setValue(u"Предприятие"_s, u"Новый цех"_s);
            child<RecordNavigator>(&form, "cxDBNavigator1")
                ->trigger(RecordNavigator::Button::First); // leaving the row writes it
            form.reject();
        });
        app.gl->N_IzgClick();
        // A non-null key read from the database shows the key was assigned there.
        const QVariant key = app.db.value(u"SELECT Код_Цеха_Изг FROM Таблица_Изг WHERE Цех_Изг = 'Цех 61'"_s);
        QVERIFY(!key.isNull());
        QVERIFY(app.dm->ADODataSet_Izg.locate(u"Цех_Изг"_s, u"Цех 61"_s));
        // The shared dataset holds the same key, so the key was read back after the insert.
        QCOMPARE(app.dm->ADODataSet_Izg.value(u"Код_Цеха_Изг"_s).toLongLong(), key.toLongLong());
    }

    void aRefusedDirectoryRowStaysOpenForCorrection()
    {
        AppFixture app;
        app.start(AppFixture::plain21());
        // The SQLite trigger aborts any update that sets Предприятие to 'x', and its text becomes
        // the error message.
        app.db.exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON Таблица_Изг WHEN NEW.Предприятие = 'x' "
                    "BEGIN SELECT RAISE(ABORT, 'Недопустимое предприятие'); END"_s);
        bool stayedOpen = false;
        app.modals.enqueue([&](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            Dataset& list = *child<DataGrid>(&form, "DBGridEh_Izg")->dataset();
            list.setValue(u"Предприятие"_s, u"x"_s);
            form.accept(); // closing tries to save the row: refused, the window stays
            // The state is captured right after accept: the window must still be visible, still
            // editing, and still hold the refused text.
            stayedOpen = form.isVisible() && list.isEditing() && list.text(u"Предприятие"_s) == u"x";
            list.cancel();
            form.reject();
        });
        app.gl->N_IzgClick();
        QVERIFY(stayedOpen);
        // The trigger's text is the only message, shown unchanged.
        QCOMPARE(app.messages.texts(), QStringList{u"Недопустимое предприятие"_s});
    }

    void periodEditorStoresTheNumberAndRefreshesTheList()
    {
        AppFixture app;
        app.start(AppFixture::planner());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            QCOMPARE(list.windowTitle(), u"Настройка периода для расчета Среднемесячного расхода"_s);
            QVERIFY(list.MemTableEh_per.locate(u"ID"_s, 3));
            // This handler is queued inside the list handler, so it runs on the next dialog: the
            // editor that the list's BitBtn1 opens.
            app.modals.enqueue([&](QDialog& editorDialog) {
                auto& editor = static_cast<TForm_Period_R&>(editorDialog);
                QCOMPARE(editor.windowTitle(), u"Редактирование кол-ва Месяцев"_s);
                QVERIFY(list.grab().save(testOutputPath(u"form_period.png"_s)));
                QVERIFY(editor.grab().save(testOutputPath(u"form_period_r.png"_s)));
                child<DbLineEdit>(&editor, "DBEdit_months")->selectAll();
                QTest::keyClicks(child<DbLineEdit>(&editor, "DBEdit_months"), u"9"_s);
                app.clearLog();
                child<QPushButton>(&editor, "BitBtn1")->click();
                QCOMPARE(editor.result(), int(QDialog::Accepted));
            });
            child<QPushButton>(&list, "BitBtn1")->click();
            // The update's WHERE clause includes the old КолМесяцев, so it writes only when the
            // stored value is unchanged.
            QCOMPARE(app.log().value(0),
                     u"UPDATE [Период_ТипОсн] SET [КолМесяцев]=? WHERE [ID]=? AND [КолМесяцев]=?"_s);
            // After the update the list runs the procedure and re-reads, and ID 3 stays current
            // with 9.
            QCOMPARE(app.log().mid(1), (QStringList{periodProcedure, periodList}));
            QCOMPARE(list.MemTableEh_per.value(u"ID"_s).toInt(), 3);
            QCOMPARE(list.MemTableEh_per.value(u"КолМесяцев"_s).toInt(), 9);
        });
        app.gl->N_PeriodClick();
        QCOMPARE(app.db.value(u"SELECT КолМесяцев FROM Период_ТипОсн WHERE ID = 3"_s).toInt(), 9);
    }

    void periodEditorKeepsARefusedChange()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            app.modals.enqueue([&](QDialog& editorDialog) {
                auto& editor = static_cast<TForm_Period_R&>(editorDialog);
                // Opening the editor reads the row by the list's current ID, which is appended
                // directly after "=".
                QCOMPARE(app.log().last(), u"SELECT * FROM  dbo.Период_ТипОсн WHERE ID ="_s +
                                               list.MemTableEh_per.value(u"ID"_s).toString());
                child<DbLineEdit>(&editor, "DBEdit_months")->selectAll();
                // 0 lies outside the range of 1 to 120 that the message names.
                QTest::keyClicks(child<DbLineEdit>(&editor, "DBEdit_months"), u"0"_s);
                app.clearLog();
                child<QPushButton>(&editor, "BitBtn1")->click();
                QVERIFY(editor.isVisible());
                QCOMPARE(child<DbLineEdit>(&editor, "DBEdit_months")->text(), u"0"_s);
                QVERIFY(editor.ADODataSet_Period_R.isEditing());
                // The procedure absent from the log shows that the list was not refreshed.
                QVERIFY(!app.log().contains(periodProcedure));
                QCOMPARE(app.messages.shown().size(), 1);
                QVERIFY(app.messages.shown().first().text.contains(u"от 1 до 120"_s));
                child<QPushButton>(&editor, "BitBtn2")->click(); // "Отмена" discards it
                QCOMPARE(editor.result(), int(QDialog::Rejected));
            });
            child<QPushButton>(&list, "BitBtn1")->click();
        });
        // group_concat over every month count serves as one value to compare before and after.
        const QVariant before = app.db.value(u"SELECT group_concat(КолМесяцев) FROM Период_ТипОсн"_s);
        app.gl->N_PeriodClick();
        QCOMPARE(app.db.value(u"SELECT group_concat(КолМесяцев) FROM Период_ТипОсн"_s), before);
    }

    // "12a" and "abc" are no number of months: OK says so, writes nothing and keeps the text.
    void periodEditorRefusesTextThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("number and a letter") << u"12a"_s;
        QTest::newRow("letters") << u"abc"_s;
    }
    void periodEditorRefusesTextThatIsNoNumber()
    {
        QFETCH(QString, typed);
        AppFixture app;
        app.start(AppFixture::admin());
        const QVariant before = app.db.value(u"SELECT group_concat(КолМесяцев) FROM Период_ТипОсн"_s);
        app.modals.enqueue([&](QDialog& dialog) {
            app.modals.enqueue([&](QDialog& editor) {
                auto* months = child<DbLineEdit>(&editor, "DBEdit_months");
                months->selectAll();
                QTest::keyClicks(months, typed);
                app.clearLog();
                child<QPushButton>(&editor, "BitBtn1")->click();
                QVERIFY(editor.isVisible());
                QCOMPARE(months->text(), typed);
                // An empty log shows that nothing was written or re-read.
                QCOMPARE(app.log(), QStringList());
                QCOMPARE(
                    app.messages.texts(),
                    QStringList{u"В поле «Кол-во месяцев» должно быть целое число, а не «%1»."_s.arg(typed)});
            });
            child<QPushButton>(&dialog, "BitBtn1")->click();
        });
        app.gl->N_PeriodClick();
        QCOMPARE(app.db.value(u"SELECT group_concat(КолМесяцев) FROM Период_ТипОсн"_s), before);
    }

    void refreshAddsMissingPeriodsAndKeepsTheRow()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            const int before = list.MemTableEh_per.recordCount();
            // The last row is made current so that keeping it can be told apart from a fall-back
            // to the first row.
            list.MemTableEh_per.last();
            const QVariant id = list.MemTableEh_per.value(u"ID"_s);
            app.clearLog();
            child<QPushButton>(&list, "BitBtn11")->click();
            // Refresh runs the procedure, then re-reads. With this data the list grows by exactly
            // one row, and the current ID is kept.
            QCOMPARE(app.log(), (QStringList{periodProcedure, periodList}));
            QCOMPARE(list.MemTableEh_per.recordCount(), before + 1);
            QCOMPARE(list.MemTableEh_per.value(u"ID"_s), id);

            // The current row is deleted behind the window, so the next refresh cannot find it and
            // falls back to the first row.
            app.db.exec(u"DELETE FROM Период_ТипОсн WHERE ID = "_s + id.toString());
            child<QPushButton>(&list, "BitBtn11")->click();
            QCOMPARE(list.MemTableEh_per.recNo(), 1);
        });
        app.gl->N_PeriodClick();
    }

    void periodListStartsAfreshAtEveryOpening()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.modals.enqueue([](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            // The first opening sorts by months descending and moves to the last row. The second
            // opening must show no sort and the first row, so neither carries over.
            list.MemTableEh_per.setSort(
                {{list.MemTableEh_per.fieldIndex(u"КолМесяцев"_s), Qt::DescendingOrder}});
            list.MemTableEh_per.last();
        });
        app.modals.enqueue([](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            QVERIFY(list.MemTableEh_per.sort().isEmpty());
            QCOMPARE(list.MemTableEh_per.recNo(), 1);
        });
        app.gl->N_PeriodClick();
        app.gl->N_PeriodClick();
        // Both handlers ran, one per opening.
        QCOMPARE(app.modals.titles().size(), 2);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(tst_reference)
#include "tst_reference.moc"
