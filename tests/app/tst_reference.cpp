// The manufacturer window as directory and picker, and the averaging-period windows.

#include "common/widgets.h"
#include "app_fixture.h"
#include "common/testoutput.h"

#include "reference/form_izg.h"
#include "reference/form_period.h"
#include "requests/requeststab.h"
#include "ui/boundcontrols.h"
#include "ui/datagrid.h"
#include "ui/recordnavigator.h"

#include <QPushButton>
#include <QToolButton>
#include <QTest>

namespace {

const QString periodProcedure = QStringLiteral("exec prov_add_Период_ТипОсн");
const QString periodList = QStringLiteral(
    "SELECT TOP (100) PERCENT dbo.Период_ТипОсн.ID, dbo.Таблица_Виды_Оснастки.Вид_Оснастки, "
    "dbo.Таблица_Типы_Оснастки.Тип_Оснастки, \r\n"
    "               dbo.Период_ТипОсн.КолМесяцев\r\n"
    "FROM  dbo.Таблица_Типы_Оснастки INNER JOIN\r\n"
    "               dbo.Период_ТипОсн ON dbo.Таблица_Типы_Оснастки.Код_Типа = dbo.Период_ТипОсн.Код_Типа INNER "
    "JOIN\r\n"
    "               dbo.Таблица_Виды_Оснастки ON dbo.Таблица_Типы_Оснастки.Признак_Группы = "
    "dbo.Таблица_Виды_Оснастки.Признак_Оснастки\r\n"
    "ORDER BY dbo.Таблица_Виды_Оснастки.Вид_Оснастки, dbo.Таблица_Типы_Оснастки.Тип_Оснастки");

} // namespace

class TestReference : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manufacturerWindowSetsItselfUpForEachOpening()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        // First as the picker of a new request …
        app.modals.enqueue([](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            QCOMPARE(form.windowTitle(), QStringLiteral("Выберите Изготовителя"));
            QVERIFY(!child<QWidget>(&form, "Panel1")->isVisible());
            QVERIFY(child<QWidget>(&form, "Panel2")->isVisible());
            QVERIFY(!columnShown(child<DataGrid>(&form, "DBGridEh_Izg"), QStringLiteral("Примечание")));
            QVERIFY(child<DataGrid>(&form, "DBGridEh_Izg")->isReadOnly());
            child<DataGrid>(&form, "DBGridEh_Izg")->dataset()->locate(QStringLiteral("Цех_Изг"), QStringLiteral("ЦМО"));
            child<QPushButton>(&form, "BitBtn1")->click();
        });
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        // … then as the directory, which Enter closes.
        int result = -1;
        app.modals.enqueue([&](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            QCOMPARE(form.windowTitle(), QStringLiteral("Изготовители"));
            QVERIFY(child<QWidget>(&form, "Panel1")->isVisible());
            QVERIFY(!child<QWidget>(&form, "Panel2")->isVisible());
            QVERIFY(columnShown(child<DataGrid>(&form, "DBGridEh_Izg"), QStringLiteral("Примечание")));
            QVERIFY(!child<DataGrid>(&form, "DBGridEh_Izg")->isReadOnly());
            QCOMPARE(child<RecordNavigator>(&form, "cxDBNavigator1")->button(RecordNavigator::Button::Append)->toolTip(),
                     QStringLiteral("Добавить запись"));
            QVERIFY(form.grab().save(testOutputPath(QStringLiteral("form_izg_directory.png"))));
            QTest::keyClick(child<DataGrid>(&form, "DBGridEh_Izg"), Qt::Key_Return);
            result = form.result();
        });
        app.gl->N_IzgClick();
        QCOMPARE(result, int(QDialog::Accepted));
        // The picker opens on the manufacturer that was current when the window last closed.
        app.modals.enqueue([](QDialog& dialog) {
            QCOMPARE(child<DataGrid>(&dialog, "DBGridEh_Izg")->dataset()->text(QStringLiteral("Цех_Изг")),
                     QStringLiteral("ЦМО"));
        });
        app.messages.setDefaultAnswer(QMessageBox::No);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        QCOMPARE(app.modals.titles(),
                 (QStringList{QStringLiteral("Выберите Изготовителя"), QStringLiteral("Изготовители"),
                              QStringLiteral("Выберите Изготовителя")}));
    }

    void directoryWritesAppendedRowsWithKeysFromTheDatabase()
    {
        AppFixture app;
        app.start(AppFixture::plain21());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            Dataset& list = *child<DataGrid>(&form, "DBGridEh_Izg")->dataset();
            child<RecordNavigator>(&form, "cxDBNavigator1")->trigger(RecordNavigator::Button::Append);
            list.setValue(QStringLiteral("Цех_Изг"), QStringLiteral("Цех 61"));
            list.setValue(QStringLiteral("Предприятие"), QStringLiteral("Новый цех"));
            child<RecordNavigator>(&form, "cxDBNavigator1")->trigger(RecordNavigator::Button::First); // leaving the row writes it
            form.reject();
        });
        app.gl->N_IzgClick();
        const QVariant key =
            app.db.value(QStringLiteral("SELECT Код_Цеха_Изг FROM Таблица_Изг WHERE Цех_Изг = 'Цех 61'"));
        QVERIFY(!key.isNull());
        QVERIFY(app.dm->ADODataSet_Izg.locate(QStringLiteral("Цех_Изг"), QStringLiteral("Цех 61")));
        QCOMPARE(app.dm->ADODataSet_Izg.value(QStringLiteral("Код_Цеха_Изг")).toLongLong(), key.toLongLong());
    }

    void aRefusedDirectoryRowStaysOpenForCorrection()
    {
        AppFixture app;
        app.start(AppFixture::plain21());
        app.db.exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Таблица_Изг WHEN NEW.Предприятие = 'x' "
                           "BEGIN SELECT RAISE(ABORT, 'Недопустимое предприятие'); END"));
        bool stayedOpen = false;
        app.modals.enqueue([&](QDialog& dialog) {
            auto& form = static_cast<TForm_Izg&>(dialog);
            Dataset& list = *child<DataGrid>(&form, "DBGridEh_Izg")->dataset();
            list.setValue(QStringLiteral("Предприятие"), QStringLiteral("x"));
            form.accept(); // closing tries to save the row: refused, the window stays
            stayedOpen =
                form.isVisible() && list.isEditing() && list.text(QStringLiteral("Предприятие")) == u"x";
            list.cancel();
            form.reject();
        });
        app.gl->N_IzgClick();
        QVERIFY(stayedOpen);
        QCOMPARE(app.messages.texts(), QStringList{QStringLiteral("Недопустимое предприятие")});
    }

    void periodEditorStoresTheNumberAndRefreshesTheList()
    {
        AppFixture app;
        app.start(AppFixture::planner());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            QCOMPARE(list.windowTitle(),
                     QStringLiteral("Настройка периода для расчета Среднемесячного расхода"));
            QVERIFY(list.MemTableEh_per.locate(QStringLiteral("ID"), 3));
            app.modals.enqueue([&](QDialog& editorDialog) {
                auto& editor = static_cast<TForm_Period_R&>(editorDialog);
                QCOMPARE(editor.windowTitle(), QStringLiteral("Редактирование кол-ва Месяцев"));
                QVERIFY(list.grab().save(testOutputPath(QStringLiteral("form_period.png"))));
                QVERIFY(editor.grab().save(testOutputPath(QStringLiteral("form_period_r.png"))));
                child<DbLineEdit>(&editor, "DBEdit_months")->selectAll();
                QTest::keyClicks(child<DbLineEdit>(&editor, "DBEdit_months"), QStringLiteral("9"));
                app.clearLog();
                child<QPushButton>(&editor, "BitBtn1")->click();
                QCOMPARE(editor.result(), int(QDialog::Accepted));
            });
            child<QPushButton>(&list, "BitBtn1")->click();
            QCOMPARE(app.log().value(0),
                     QStringLiteral("UPDATE [Период_ТипОсн] SET [КолМесяцев]=? WHERE [ID]=?"));
            QCOMPARE(app.log().mid(1), (QStringList{periodProcedure, periodList}));
            QCOMPARE(list.MemTableEh_per.value(QStringLiteral("ID")).toInt(), 3);
            QCOMPARE(list.MemTableEh_per.value(QStringLiteral("КолМесяцев")).toInt(), 9);
        });
        app.gl->N_PeriodClick();
        QCOMPARE(app.db.value(QStringLiteral("SELECT КолМесяцев FROM Период_ТипОсн WHERE ID = 3")).toInt(),
                 9);
    }

    void periodEditorKeepsARefusedChange()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            app.modals.enqueue([&](QDialog& editorDialog) {
                auto& editor = static_cast<TForm_Period_R&>(editorDialog);
                QCOMPARE(app.log().last(),
                         QStringLiteral("SELECT * FROM  dbo.Период_ТипОсн WHERE ID =") +
                             list.MemTableEh_per.value(QStringLiteral("ID")).toString());
                child<DbLineEdit>(&editor, "DBEdit_months")->selectAll();
                QTest::keyClicks(child<DbLineEdit>(&editor, "DBEdit_months"), QStringLiteral("0"));
                app.clearLog();
                child<QPushButton>(&editor, "BitBtn1")->click();
                QVERIFY(editor.isVisible());
                QCOMPARE(child<DbLineEdit>(&editor, "DBEdit_months")->text(), QStringLiteral("0"));
                QVERIFY(editor.ADODataSet_Period_R.isEditing());
                QVERIFY(!app.log().contains(periodProcedure));
                QCOMPARE(app.messages.shown().size(), 1);
                QVERIFY(app.messages.shown().first().text.contains(QStringLiteral("от 1 до 120")));
                child<QPushButton>(&editor, "BitBtn2")->click(); // "Отмена" discards it
                QCOMPARE(editor.result(), int(QDialog::Rejected));
            });
            child<QPushButton>(&list, "BitBtn1")->click();
        });
        const QVariant before =
            app.db.value(QStringLiteral("SELECT group_concat(КолМесяцев) FROM Период_ТипОсн"));
        app.gl->N_PeriodClick();
        QCOMPARE(app.db.value(QStringLiteral("SELECT group_concat(КолМесяцев) FROM Период_ТипОсн")), before);
    }

    void refreshAddsMissingPeriodsAndKeepsTheRow()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.modals.enqueue([&](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            const int before = list.MemTableEh_per.recordCount();
            list.MemTableEh_per.last();
            const QVariant id = list.MemTableEh_per.value(QStringLiteral("ID"));
            app.clearLog();
            child<QPushButton>(&list, "BitBtn11")->click();
            QCOMPARE(app.log(), (QStringList{periodProcedure, periodList}));
            QCOMPARE(list.MemTableEh_per.recordCount(), before + 1);
            QCOMPARE(list.MemTableEh_per.value(QStringLiteral("ID")), id);

            app.db.exec(QStringLiteral("DELETE FROM Период_ТипОсн WHERE ID = ") + id.toString());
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
            list.MemTableEh_per.setSort(
                {{list.MemTableEh_per.fieldIndex(QStringLiteral("КолМесяцев")), Qt::DescendingOrder}});
            list.MemTableEh_per.last();
        });
        app.modals.enqueue([](QDialog& dialog) {
            auto& list = static_cast<TForm_Period&>(dialog);
            QVERIFY(list.MemTableEh_per.sort().isEmpty());
            QCOMPARE(list.MemTableEh_per.recNo(), 1);
        });
        app.gl->N_PeriodClick();
        app.gl->N_PeriodClick();
        QCOMPARE(app.modals.titles().size(), 2);
    }
};

QTEST_MAIN(TestReference)
#include "tst_reference.moc"
