/*
 * Tests the Excel export through the real shortage and request tabs. Each test scripts the save
 * dialog with chooseFile and starts an export as a user would. It then reads the written file back
 * with XlsxContent and checks the header rows, values, merges, frozen pane, fills and font colour.
 * The shortage tests use Harness over the small plant. The request test uses AppFixture over the
 * same plant with one more request line.
 */
#include "app/app_fixture.h"
#include "common/widgets.h"
#include "common/xlsxcontent.h"
#include "requests/requeststab.h"
#include "shortage_fixture.h"
#include "ui/datagrid.h"
#include "ui/gridindicator.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using shortagefixture::Harness;
using shortagefixture::user;

namespace {

// Fill colours as XlsxContent reports them, compared as text.
const QString green = u"FFAAFFD5"_s;
const QString red = u"FFFF2F2F"_s;
const QString blue = u"FFCAFFFF"_s;
const QString paleYellow = u"FFFFFFF2"_s;

QString today()
{
    // The date part of every proposed name, e.g. "Дефицит_" + today() + ".xlsx".
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

// Answers the save dialog with a file, remembering the name it proposed.
void chooseFile(ScriptedModalRunner& modals, const QString& path, QString& proposed)
{
    // proposed is captured by reference, so it must outlive the dialog. The name is read before
    // selectFile, so it is the one the program proposed; with no selection, value(0) gives an
    // empty name.
    modals.enqueue([&proposed, path](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        proposed = QFileInfo(files.selectedFiles().value(0)).fileName();
        files.selectFile(path);
        dialog.done(QDialog::Accepted);
    });
}

// The request tab's "Excel" menu entry of that caption.
QAction* exportEntry(RequestsTab& tab, const QString& caption)
{
    // qFatal ends the run when no entry has the caption, so the function never falls off its end.
    for (QAction* action : child<QToolButton>(&tab, "ToolButton_xls")->menu()->actions()) {
        if (action->text() == caption)
            return action;
    }
    qFatal("no export entry %s", qPrintable(caption));
}

} // namespace

// The toolbar buttons of the two tabs, through the real tabs.
class tst_excelbuttons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shortageListGoesToTheFileWithItsColours();
    void requestListAndLinesGoToTheirFiles();
    void ctrlEInTheGridExportsWithItsColoursAndFlags();
};

void tst_excelbuttons::shortageListGoesToTheFileWithItsColours()
{
    Harness h(user(false, false, true, 1));
    ScriptedModalRunner modals;
    // Gives the save dialog a modal runner, since the Harness's own services name none.
    const ScopedServices dialogs({nullptr, &modals});
    QTemporaryDir folder;
    const QString path = folder.filePath(u"дефицит.xlsx"_s);
    QString proposed;
    // Queued before the click, because the dialog opens inside it.
    chooseFile(modals, path, proposed);
    // Export is off until data is loaded.
    QVERIFY(!child<QPushButton>(&h.tab, "BitBtn_xls_def")->isEnabled());
    h.load();
    auto* grid = child<DataGrid>(&h.tab, "DBGridEh_def");
    // Ascending Обозначение puts А-1 to А-5 and then Б-1 into rows 3 to 8, so row 5 is А-3 and row
    // 6 is А-4.
    grid->sortByTitle(h.tab.MemTableEh_Def.fieldIndex(u"Обозначение"_s), false);

    child<QPushButton>(&h.tab, "BitBtn_xls_def")->click();

    QCOMPARE(h.messages.shown(), QList<Message>());
    QCOMPARE(modals.titles(), QStringList{u"Экспорт в Excel"_s});
    QCOMPARE(proposed, u"Дефицит_"_s + today() + u".xlsx"_s);
    const XlsxContent file(path);
    QCOMPARE(file.error(), QString());
    // Two title rows: "Оснастка" spans C1:D1, so D1 is blank, and row 2 carries the sub-titles
    // under it.
    QCOMPARE(file.row(1),
             u"Тип Оснастки|Цех|Оснастка||Период|Списано за Период|Среднемес. Расход|Факт. Остаток|"
             u"Расчетный Остаток|Допустимый Остаток|Заказано|Сумма ФактОстаток и Заказано|Изготовитель"_s);
    QCOMPARE(file.row(2), u"||Обозначение|Наименование|||||||||"_s);
    QVERIFY(file.merged().contains(u"C1:D1"_s));
    // А-1 traced: Период 12 months, nothing written off, so the monthly use is 0; 5 in hand, 5
    // computed, 10 allowed, 7 ordered, 5 + 7 = 12, made by ИЦ.
    QCOMPARE(file.row(3), u"Фреза|12|А-1|Фреза концевая|12||0|5|5|10|7|12|ИЦ"_s);
    // Two title rows plus six items.
    QCOMPARE(file.rowCount(), 8);
    // А-1: below the allowed stock, with enough ordered; А-3: below, with nothing in hand; А-4: neither.
    QCOMPARE((QStringList{file.fill(u"H3"_s), file.fill(u"I3"_s), file.fill(u"J3"_s), file.fill(u"L3"_s)}),
             (QStringList{blue, red, red, green}));
    // А-3's sum column: 0 in hand and 0 ordered.
    QCOMPARE(file.fill(u"L5"_s), red);
    QCOMPARE((QStringList{file.fill(u"H6"_s), file.fill(u"I6"_s), file.fill(u"J6"_s), file.fill(u"L6"_s)}),
             (QStringList{blue, QString(), QString(), QString()}));
}

// The small plant through the main window: request 2 (not approved) above request 1 (approved),
// whose lines are item 1 (ordered) and item 2.
void tst_excelbuttons::requestListAndLinesGoToTheirFiles()
{
    // The extra line gives request 1 a second line: item 2, 3 ordered, Зак_ИРК 0.
    AppFixture app(TestDatabase::Content::SchemaOnly);
    shortagefixture::fillSmallPlant(app.db);
    app.db.exec(u"INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Ном_пп, КолЗаказ, Зак_ИРК) "
                "VALUES (1, 2, 2, 3, 0)"_s);
    app.start(AppFixture::admin());
    // The lines export takes the current request, so request 1 is made current first.
    app.selectRequest(1);
    RequestsTab& tab = *app.gl->TabSheet_za();
    QTemporaryDir folder;
    QString proposed;

    chooseFile(app.modals, folder.filePath(u"заявки.xlsx"_s), proposed);
    exportEntry(tab, u"Список заявок"_s)->trigger();

    QCOMPARE(proposed, u"Заявки_"_s + today() + u".xlsx"_s);
    const XlsxContent list(folder.filePath(u"заявки.xlsx"_s));
    QCOMPARE(list.error(), QString());
    QCOMPARE(list.row(1),
             u"Цех|Год|№ Заявки|Изготовитель|Причина Заявки|ЗаявкаУтвЦехом|Статус|ПримечаниеИРК"_s);
    // The list sorts by Год then НомерЗаявки, both descending, so № 2 comes above № 1.
    QCOMPARE(list.row(2), u"12|2024|2|ИЦ||Нет|Не утверждена|"_s);
    QCOMPARE(list.row(3), u"12|2024|1|ИЦ||Да|Утверждена|"_s);
    // Only the approved request's row is filled, from A to H; its text stays black.
    QCOMPARE(
        (QStringList{list.fill(u"A2"_s), list.fill(u"A3"_s), list.fill(u"H3"_s), list.fontColour(u"A3"_s)}),
        (QStringList{QString(), green, green, u"FF000000"_s}));
    // The header row stays put while the rows below it scroll.
    QCOMPARE(list.frozenAt(), u"A2"_s);

    chooseFile(app.modals, folder.filePath(u"заявка 1.xlsx"_s), proposed);
    exportEntry(tab, u"Содержание заявки"_s)->trigger();

    // The name carries the request's НомерЗаявки.
    QCOMPARE(proposed, u"Заявка_1_"_s + today() + u".xlsx"_s);
    const XlsxContent lines(folder.filePath(u"заявка 1.xlsx"_s));
    QCOMPARE(lines.error(), QString());
    // The header row plus the two lines.
    QCOMPARE(lines.rowCount(), 3);
    QCOMPARE(lines.value(u"A1"_s), u"№ п/п"_s);
    QCOMPARE(
        (QStringList{lines.value(u"A2"_s), lines.value(u"F2"_s), lines.value(u"A3"_s), lines.value(u"F3"_s)}),
        (QStringList{u"1"_s, u"7"_s, u"2"_s, u"3"_s}));
    // The ordered line is green; the other keeps the yellow of its editable columns.
    QCOMPARE((QStringList{lines.fill(u"A2"_s), lines.fill(u"B2"_s), lines.fill(u"A3"_s), lines.fill(u"B3"_s),
                          lines.fill(u"F3"_s)}),
             (QStringList{green, green, paleYellow, QString(), paleYellow}));
    QCOMPARE(app.messages.shown(), QList<Message>());
}

// Ctrl+E in the grid itself exports it, with the same colours as the tab's button; the indicator
// shows the flag of an item that already stands in an unapproved request of its workshop.
void tst_excelbuttons::ctrlEInTheGridExportsWithItsColoursAndFlags()
{
    // Puts item 3 into request 2, the unapproved request of workshop 1, so А-3 gets a flag.
    Harness h(user(false, false, true, 1));
    h.db.exec(
        u"INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Ном_пп, КолЗаказ) VALUES (2, 3, 1, 1)"_s);
    ScriptedModalRunner modals;
    const ScopedServices dialogs({nullptr, &modals});
    QTemporaryDir folder;
    const QString path = folder.filePath(u"ctrl-e.xlsx"_s);
    QString proposed;
    chooseFile(modals, path, proposed);
    h.load();
    auto* grid = child<DataGrid>(&h.tab, "DBGridEh_def");
    grid->setFocus();
    // No button is pressed; the shortcut goes to the focused grid.
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);

    QCOMPARE(proposed, u"Дефицит_"_s + today() + u".xlsx"_s);
    const XlsxContent file(path);
    QCOMPARE(file.error(), QString());
    QCOMPARE(file.fill(u"I3"_s), red);
    // The tooltip names the request's number, № 2.
    QCOMPARE(h.tab.DBGridEh_defRowBadge(h.positionOf(u"А-3"_s)).toolTip,
             u"Уже есть в неутверждённой заявке цеха №2"_s);
    QVERIFY(h.tab.DBGridEh_defRowBadge(h.positionOf(u"А-2"_s)).isEmpty());
    // The indicator makes room for the flag.
    QVERIFY(grid->indicator()->sizeHint().width() > grid->indicator()->checkBoxRect(0).right() + 16);
}

QTEST_MAIN(tst_excelbuttons)
#include "tst_excelbuttons.moc"
