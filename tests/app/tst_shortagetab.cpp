/*
 * Exercises the shortage tab through a Harness that holds the tab, a database, a message recorder
 * and a log of the statements sent. Most slots sign in a user, call load() and then inspect the
 * widgets, the in-memory dataset `MemTableEh_Def` or the statements that sent() returns. A load
 * reads the shortage list and, with it, the tool codes of requests not yet approved by their
 * workshop. Both reads must succeed for the list to open. The later slots cover the in-memory
 * filter from four check boxes, the row counters, and the cell colours from
 * `shortage::cellHolder`, both as a rule and as drawn. They also cover the per-row request badge
 * and a saved picture of the tab.
 */
#include "common/widgets.h"
#include "shortage_fixture.h"

#include "common/testoutput.h"
#include "session/unit1.h"
#include "shortage/shortagerules.h"
#include "ui/gridmodel.h"
#include "ui/recordnavigator.h"
#include "ui/uihelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// These declarations let `QTest::addColumn` and `QFETCH` carry the user, the column kind and the
// holder as test data.
Q_DECLARE_METATYPE(TTek_polz)
Q_DECLARE_METATYPE(shortage::StockColumn)
Q_DECLARE_METATYPE(shortage::Holder)

using namespace Qt::StringLiterals;
using shortagefixture::Harness;
using shortagefixture::user;

namespace {

// The user that the rows below treat as an administrator, with workshop code 1; the rows read
// `user`'s arguments as crib, planning and administrator flags, then a workshop code.
TTek_polz administrator()
{
    return user(false, false, true, 1);
}

// The designations of the rows on screen, sorted, so that a check does not depend on the view's order.
QString sortedDesignations(Harness& h)
{
    // `SkipEmptyParts` turns an empty grid into an empty string rather than one empty item, so it
    // matches the `QString()` that the rows expect for no rows.
    QStringList rows = h.designations().split(u',', Qt::SkipEmptyParts);
    rows.sort();
    return rows.join(u',');
}

} // namespace

// Each slot that needs the tab builds its own Harness, so no loaded state, filter or mark carries
// from one slot to the next.
class tst_shortagetab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadReadsTheRowsOfTheUsersRole_data();
    void loadReadsTheRowsOfTheUsersRole();
    void beforeLoadingOnlyTheLoadButtonWorks();
    void secondLoadSendsNothingAndKeepsMarksSortAndFilter();
    void failedLoadLeavesTheTabReadyForAnotherTry();
    void gridShowsTheLaidOutColumns();
    void gridShowsItsTitlesBeforeLoading();
    void filterFollowsTheBoxes_data();
    void filterFollowsTheBoxes();
    void countersFollowTheCurrentRowAndTheFilter();
    void cellRules_data();
    void cellRules();
    void loadedRowsAreColouredFromTheHolders_data();
    void loadedRowsAreColouredFromTheHolders();
    void cellsFollowAChangedHolder();
    void rowsInUnapprovedRequestsOfTheirWorkshopAreFlagged_data();
    void rowsInUnapprovedRequestsOfTheirWorkshopAreFlagged();
    void listWithoutItsFlagsStaysNotLoaded();
    void pictureOfTheLoadedTab();
};

void tst_shortagetab::loadReadsTheRowsOfTheUsersRole_data()
{
    QTest::addColumn<TTek_polz>("signedIn");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("rows");
    // The unfiltered statement ends in a space, and the comparison is exact.
    const QString all = u"select * from View_Дефицит "_s;
    const QString allRows = u"А-1,А-2,А-3,А-4,А-5,Б-1"_s;
    // Selects the tool code, workshop code and request number of each request line whose request
    // is not approved by its workshop, where approval is 0 or NULL.
    const QString flags = u"SELECT sp.Код_Оснастки, za.Код_Цеха, za.НомерЗаявки FROM dbo.View_Заявки_сп sp "
                          u"INNER JOIN dbo.View_Заявки za ON za.КодЗаявки = sp.КодЗаявки "
                          u"WHERE (za.ЗаявкаУтвЦехом = 0 OR za.ЗаявкаУтвЦехом IS NULL)"_s;
    const QString byNumber = u" ORDER BY za.Год, za.НомерЗаявки"_s;
    // Administrators, planning users with or without a workshop, and crib users who also plan all
    // get the unfiltered list and all six rows.
    QTest::newRow("administrator sees every workshop")
        << administrator() << all << flags + byNumber << allRows;
    QTest::newRow("planning without a workshop")
        << user(false, true, false, 0) << all << flags + byNumber << allRows;
    QTest::newRow("crib and planning") << user(true, true, false, 2) << all << flags + byNumber << allRows;
    // A crib-only user of workshop 1 gets `where (Код_Цеха =1)` on the list, and ` AND za.Код_Цеха
    // = 1` inserted before the ORDER BY of the flags, which leaves А-1…А-5.
    QTest::newRow("crib only: own workshop")
        << user(true, false, false, 1) << u"select * from View_Дефицит where (Код_Цеха =1)"_s
        << flags + u" AND za.Код_Цеха = 1"_s + byNumber << u"А-1,А-2,А-3,А-4,А-5"_s;
    QTest::newRow("no role flag: own workshop")
        << user(false, false, false, 2) << u"select * from View_Дефицит where (Код_Цеха =2)"_s
        << flags + u" AND za.Код_Цеха = 2"_s + byNumber << u"Б-1"_s;
    // Workshop code 0 is still used as a filter, so nothing comes back and the sorted designations
    // are the empty string.
    QTest::newRow("no workshop: code 0, nothing")
        << user(true, false, false, 0) << u"select * from View_Дефицит where (Код_Цеха =0)"_s
        << flags + u" AND za.Код_Цеха = 0"_s + byNumber << QString();
}

// The list and, with it, the requests that flag its rows, both for the user's role.
void tst_shortagetab::loadReadsTheRowsOfTheUsersRole()
{
    QFETCH(TTek_polz, signedIn);
    QFETCH(QString, statement);
    QFETCH(QString, flags);
    QFETCH(QString, rows);
    Harness h(signedIn);
    h.load();

    QCOMPARE(h.messages.texts(), QStringList());
    // Exactly two statements, the list first and then the flags.
    QCOMPARE(h.sent(), (QStringList{statement, flags}));
    QCOMPARE(sortedDesignations(h), rows);
    // The count box shows the number of loaded records.
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_Count")->text(),
             QString::number(h.tab.MemTableEh_Def.recordCount()));
    QVERIFY(!h.tab.MemTableEh_Def.isFiltered());
    QVERIFY(child<QGroupBox>(&h.tab, "GroupBox_f")->isEnabled());
    QVERIFY(child<QPushButton>(&h.tab, "BitBtn_add_za")->isEnabled());
    QVERIFY(child<QPushButton>(&h.tab, "BitBtn_ref_def")->isEnabled());
    // After a load the wait label is hidden again and no override cursor is left behind.
    QVERIFY(child<QLabel>(&h.tab, "Label_wait")->isHidden());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void tst_shortagetab::beforeLoadingOnlyTheLoadButtonWorks()
{
    Harness h(administrator());
    // Before the first load the dataset is closed, and among these controls only `BitBtn_zag_def`
    // is enabled.
    QVERIFY(!h.tab.MemTableEh_Def.isOpen());
    QVERIFY(!child<QGroupBox>(&h.tab, "GroupBox_f")->isEnabled());
    QVERIFY(!child<QPushButton>(&h.tab, "BitBtn_add_za")->isEnabled());
    QVERIFY(!child<QPushButton>(&h.tab, "BitBtn_ref_def")->isEnabled());
    QVERIFY(child<QPushButton>(&h.tab, "BitBtn_zag_def")->isEnabled());
    QVERIFY(child<QLabel>(&h.tab, "Label_wait")->isHidden());
    // The main window re-applies the filter when it is shown: nothing happens while not loaded.
    h.tab.Requery_Def();
    // The re-filter leaves the dataset closed and sends no statement.
    QVERIFY(!h.tab.MemTableEh_Def.isOpen());
    QCOMPARE(h.sent(), QStringList());
}

void tst_shortagetab::secondLoadSendsNothingAndKeepsMarksSortAndFilter()
{
    Harness h(administrator());
    h.load();
    // Ticking `R_dop` sets a filter that must survive the second load.
    child<QCheckBox>(&h.tab, "CheckBox_R_dop")->click();
    const int designation = h.tab.MemTableEh_Def.fieldIndex(u"Обозначение"_s);
    // After two sorts on the same title the order is descending, as the check after the reload
    // shows.
    child<DataGrid>(&h.tab, "DBGridEh_def")->sortByTitle(designation, false);
    child<DataGrid>(&h.tab, "DBGridEh_def")->sortByTitle(designation, false); // descending
    // Marks are kept by row id rather than screen position, so the mark follows А-2 through the
    // re-sort.
    child<DataGrid>(&h.tab, "DBGridEh_def")->setMarked(h.rowIdOf(u"А-2"_s), true);
    // Clearing the log here makes the `sent()` check cover only the second load.
    h.clearLog();

    h.load();

    QCOMPARE(h.sent(), QStringList());
    // The filter keeps А-1, А-2 and А-3, and the descending sort shows them as А-3,А-2,А-1; the
    // unsorted designations are compared because the order is the point here.
    QCOMPARE(h.designations(), u"А-3,А-2,А-1"_s);
    QCOMPARE(child<DataGrid>(&h.tab, "DBGridEh_def")->markedRowIds(),
             QList<Dataset::RowId>{h.rowIdOf(u"А-2"_s)});
    QCOMPARE(h.tab.MemTableEh_Def.filterText(), u"(Расч_Ост - Допустимый_Остаток < 0)"_s);
}

void tst_shortagetab::failedLoadLeavesTheTabReadyForAnotherTry()
{
    Harness h(administrator());
    // The view's definition is read from `sqlite_master` so that it can be recreated after the
    // failed load.
    const QString view =
        h.db.value(u"SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'View_Дефицит'"_s)
            .toString();
    // Without this view the list statement fails.
    h.db.exec(u"DROP VIEW View_Дефицит"_s);

    h.load();

    // Exactly one critical message, naming the missing view.
    QCOMPARE(h.messages.shown().size(), 1);
    QCOMPARE(h.messages.shown().first().icon, QMessageBox::Critical);
    QVERIFY2(h.messages.shown().first().text.contains(u"View_Дефицит"_s),
             qPrintable(h.messages.shown().first().text));
    QVERIFY(!h.tab.MemTableEh_Def.isOpen());
    // The failed load must not leave the dataset's controls disabled.
    QVERIFY(!h.tab.MemTableEh_Def.controlsDisabled());
    QVERIFY(child<QLabel>(&h.tab, "Label_wait")->isHidden());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!child<QGroupBox>(&h.tab, "GroupBox_f")->isEnabled());
    QVERIFY(!child<QPushButton>(&h.tab, "BitBtn_add_za")->isEnabled());

    // With the view recreated from its saved SQL, a second load reads all six rows and enables the
    // filter box.
    h.db.exec(view);
    h.load();
    QVERIFY(h.tab.MemTableEh_Def.isOpen());
    QCOMPARE(h.tab.MemTableEh_Def.recordCount(), 6);
    QCOMPARE(child<DataGrid>(&h.tab, "DBGridEh_def")->model()->rowCount(), 6);
    QVERIFY(child<QGroupBox>(&h.tab, "GroupBox_f")->isEnabled());
}

// Before "Загрузить данные" the grid shows its titles, two-level ones included, and no rows.
void tst_shortagetab::gridShowsItsTitlesBeforeLoading()
{
    Harness h(administrator());
    h.tab.resize(ui::px(1202), ui::px(620));
    h.tab.show();
    // Waiting for exposure makes the header lay out and paint before its titles are read and the
    // picture is grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&h.tab));
    DataGrid* grid = child<DataGrid>(&h.tab, "DBGridEh_def");
    const QHeaderView* header = grid->horizontalHeader();
    QStringList titles;
    // The loop walks visual positions and maps each to its logical section, so titles come in
    // on-screen order and hidden sections are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int field = header->logicalIndex(visual);
        if (!header->isSectionHidden(field))
            titles.append(grid->model()->headerData(field, Qt::Horizontal).toString());
    }
    // A two-level title reads as the upper and lower titles joined by `|`.
    QCOMPARE(titles,
             QStringList({u"Тип Оснастки"_s, u"Цех"_s, u"Оснастка|Обозначение"_s, u"Оснастка|Наименование"_s,
                          u"Период"_s, u"Списано за Период"_s, u"Среднемес. Расход"_s, u"Факт. Остаток"_s,
                          u"Расчетный Остаток"_s, u"Допустимый Остаток"_s, u"Заказано"_s,
                          u"Сумма ФактОстаток и Заказано"_s, u"Изготовитель"_s}));
    QCOMPARE(grid->model()->rowCount(), 0);
    QVERIFY(!h.tab.MemTableEh_Def.isOpen());
    // The empty tab's picture is written to the test output, and the save must succeed.
    QVERIFY(h.tab.grab().save(testOutputPath(u"shortage_tab_empty.png"_s)));
}

void tst_shortagetab::gridShowsTheLaidOutColumns()
{
    Harness h(administrator());
    h.tab.resize(ui::px(1202), ui::px(620));
    h.tab.show();
    h.load();
    // Processing events lets the grid fit its columns to the shown width before the sizes are
    // measured.
    QCoreApplication::processEvents();

    const QHeaderView* header = child<DataGrid>(&h.tab, "DBGridEh_def")->horizontalHeader();
    const QAbstractItemModel* model = child<DataGrid>(&h.tab, "DBGridEh_def")->model();
    QStringList titles;
    int total = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int field = header->logicalIndex(visual);
        if (header->isSectionHidden(field))
            continue;
        titles.append(model->headerData(field, Qt::Horizontal).toString());
        // The widths of the visible sections are summed so that they can be compared with the
        // viewport width.
        total += header->sectionSize(field);
    }
    QCOMPARE(titles,
             QStringList({u"Тип Оснастки"_s, u"Цех"_s, u"Оснастка|Обозначение"_s, u"Оснастка|Наименование"_s,
                          u"Период"_s, u"Списано за Период"_s, u"Среднемес. Расход"_s, u"Факт. Остаток"_s,
                          u"Расчетный Остаток"_s, u"Допустимый Остаток"_s, u"Заказано"_s,
                          u"Сумма ФактОстаток и Заказано"_s, u"Изготовитель"_s}));
    // Fitted to the grid, each column within its maximum.
    QCOMPARE(total, child<DataGrid>(&h.tab, "DBGridEh_def")->viewport()->width());
    // Only columns with a positive `maxWidth` are checked against their limit; the message names
    // the failing field.
    for (const GridColumn& column : ShortageTab::gridColumns()) {
        const int field = h.tab.MemTableEh_Def.fieldIndex(column.field);
        if (column.maxWidth > 0)
            QVERIFY2(header->sectionSize(field) <= ui::px(column.maxWidth), qPrintable(column.field));
    }
}

void tst_shortagetab::filterFollowsTheBoxes_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<QString>("rows");
    // The filter fragments each box adds; when several apply, they are joined with " and ".
    const QString below = u"(Расч_Ост - Допустимый_Остаток < 0)"_s;
    const QString negative = u"(Расч_Ост < 0)"_s;
    const QString moved = u"(Списано_за_Период IS NOT NULL)"_s;
    const QString still = u"(Списано_за_Период IS NULL)"_s;
    // Ticking and unticking the same box clears the filter and brings back every row.
    QTest::newRow("ticked and unticked again: every row")
        << QStringList{u"R_dop"_s, u"R_dop"_s} << QString() << u"А-1,А-2,А-3,А-4,А-5,Б-1"_s;
    QTest::newRow("below allowed") << QStringList{u"R_dop"_s} << below << u"А-1,А-2,А-3"_s;
    QTest::newRow("below allowed, then negative")
        << QStringList{u"R_dop"_s, u"R_nul"_s} << below + u" and "_s + negative << u"А-3"_s;
    // Whatever the click order, "below allowed" comes before "negative".
    QTest::newRow("negative, then below allowed: the fixed order")
        << QStringList{u"R_nul"_s, u"R_dop"_s} << below + u" and "_s + negative << u"А-3"_s;
    // When the first fragment drops out, the remaining one stands alone with no leading " and ".
    QTest::newRow("first unticked: no leading and")
        << QStringList{u"R_dop"_s, u"R_nul"_s, u"R_dop"_s} << negative << u"А-3"_s;
    QTest::newRow("with movement") << QStringList{u"dvig"_s} << moved << u"А-3,А-5"_s;
    QTest::newRow("without movement applies at once")
        << QStringList{u"no_dvig"_s} << still << u"А-1,А-2,А-4,Б-1"_s;
    QTest::newRow("without movement unticked applies at once")
        << QStringList{u"R_dop"_s, u"no_dvig"_s, u"no_dvig"_s} << below << u"А-1,А-2,А-3"_s;
    // "Moved" and "not moved" together exclude each other, so no row is left.
    QTest::newRow("with and without movement: nothing")
        << QStringList{u"dvig"_s, u"no_dvig"_s} << moved + u" and "_s + still << QString();
    // With all four ticked, the fragments keep the fixed order below, negative, moved, still.
    QTest::newRow("all four, ticked backwards")
        << QStringList{u"no_dvig"_s, u"dvig"_s, u"R_nul"_s, u"R_dop"_s}
        << QStringList{below, negative, moved, still}.join(u" and "_s) << QString();
}

void tst_shortagetab::filterFollowsTheBoxes()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, filterText);
    QFETCH(QString, rows);
    Harness h(administrator());
    h.load();
    h.clearLog();
    // Maps the short names in the data rows to the tab's check boxes.
    const QHash<QString, QCheckBox*> boxes{{u"R_dop"_s, child<QCheckBox>(&h.tab, "CheckBox_R_dop")},
                                           {u"R_nul"_s, child<QCheckBox>(&h.tab, "CheckBox_R_nul")},
                                           {u"dvig"_s, child<QCheckBox>(&h.tab, "CheckBox_dvig")},
                                           {u"no_dvig"_s, child<QCheckBox>(&h.tab, "CheckBox_no_dvig")}};
    for (const QString& click : std::as_const(clicks))
        boxes.value(click)->click();

    QCOMPARE(h.messages.texts(), QStringList());
    QCOMPARE(h.tab.MemTableEh_Def.filterText(), filterText);
    QCOMPARE(sortedDesignations(h), rows);
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_Count")->text(),
             QString::number(rows.isEmpty() ? 0 : rows.count(u',') + 1));
    QCOMPARE(h.sent(), QStringList()); // filtered in memory
    QVERIFY(child<QLabel>(&h.tab, "Label_wait")->isHidden());
}

void tst_shortagetab::countersFollowTheCurrentRowAndTheFilter()
{
    Harness h(administrator());
    h.load();
    // After a load the first of the six rows is current.
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_nz")->text(), u"1"_s);
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_Count")->text(), u"6"_s);

    // The navigator moves the current row, and `Edit_nz` follows it: Next gives 2 and Last gives
    // 6.
    child<RecordNavigator>(&h.tab, "cxDBNavigator1")->trigger(RecordNavigator::Button::Next);
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_nz")->text(), u"2"_s);
    child<RecordNavigator>(&h.tab, "cxDBNavigator1")->trigger(RecordNavigator::Button::Last);
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_nz")->text(), u"6"_s);

    // In the order on screen.
    const int designation = h.tab.MemTableEh_Def.fieldIndex(u"Обозначение"_s);
    child<DataGrid>(&h.tab, "DBGridEh_def")->sortByTitle(designation, false);
    child<DataGrid>(&h.tab, "DBGridEh_def")->sortByTitle(designation, false); // descending: Б-1, А-5, А-4 …
    // In the descending order А-4 is third, so the row number reads 3 and not its place in the
    // loaded data.
    h.tab.MemTableEh_Def.locate(u"Обозначение"_s, u"А-4"_s);
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_nz")->text(), u"3"_s);

    // The filter leaves three rows, and the row number matches whatever row the dataset now has as
    // current.
    child<QCheckBox>(&h.tab, "CheckBox_R_dop")->click();
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_Count")->text(), u"3"_s);
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_nz")->text(), QString::number(h.tab.MemTableEh_Def.recNo()));

    // The grid's own filter row counts too.
    child<DataGrid>(&h.tab, "DBGridEh_def")->setFilterText(u"Обозначение"_s, u"А-2"_s);
    // Filtering the grid on А-2 leaves one row, which is also the current one.
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_Count")->text(), u"1"_s);
    QCOMPARE(child<QLineEdit>(&h.tab, "Edit_nz")->text(), u"1"_s);
}

// The rows spell out `cellHolder`'s rules. The calculated and allowed stock go red when calculated
// is below allowed, as with 5 < 10. The "plus ordered" column goes green when it is also above
// calculated and above 0, and red otherwise. Equal stocks give no colour. Actual stock is always
// blue. An empty calculated stock counts as below, and an empty allowed stock gives no colour.
void tst_shortagetab::cellRules_data()
{
    using shortage::Holder;
    using shortage::StockColumn;
    QTest::addColumn<QVariant>("calculated");
    QTest::addColumn<QVariant>("allowed");
    QTest::addColumn<QVariant>("plusOrdered");
    QTest::addColumn<StockColumn>("column");
    QTest::addColumn<Holder>("expected");
    // A default QVariant stands for an empty database value in the rows below.
    const QVariant null;
    QTest::newRow("below: calculated red")
        << QVariant(5.0) << QVariant(10.0) << QVariant(12.0) << StockColumn::CalculatedStock << Holder::Red;
    QTest::newRow("below: allowed red")
        << QVariant(5.0) << QVariant(10.0) << QVariant(12.0) << StockColumn::AllowedStock << Holder::Red;
    QTest::newRow("below, covered by orders: green") << QVariant(5.0) << QVariant(10.0) << QVariant(12.0)
                                                     << StockColumn::StockPlusOrdered << Holder::Green;
    QTest::newRow("orders not above calculated: red")
        << QVariant(5.0) << QVariant(10.0) << QVariant(5.0) << StockColumn::StockPlusOrdered << Holder::Red;
    // With calculated −3 and plus-ordered 0, 0 is above −3 but not above 0, so the cell stays red.
    QTest::newRow("orders above calculated, not above 0: red")
        << QVariant(-3.0) << QVariant(2.0) << QVariant(0.0) << StockColumn::StockPlusOrdered << Holder::Red;
    QTest::newRow("equal stocks: no colour") << QVariant(10.0) << QVariant(10.0) << QVariant(12.0)
                                             << StockColumn::StockPlusOrdered << Holder::None;
    QTest::newRow("actual stock always tinted")
        << QVariant(10.0) << QVariant(10.0) << QVariant(10.0) << StockColumn::ActualStock << Holder::Blue;
    QTest::newRow("actual stock tinted among nulls")
        << null << null << null << StockColumn::ActualStock << Holder::Blue;
    QTest::newRow("other columns keep the grid's colours")
        << QVariant(5.0) << QVariant(10.0) << QVariant(12.0) << StockColumn::Other << Holder::None;
    QTest::newRow("empty calculated counts as below")
        << null << QVariant(10.0) << QVariant(12.0) << StockColumn::CalculatedStock << Holder::Red;
    QTest::newRow("empty calculated, positive orders: green")
        << null << QVariant(10.0) << QVariant(12.0) << StockColumn::StockPlusOrdered << Holder::Green;
    QTest::newRow("empty allowed never colours the stock")
        << QVariant(-5.0) << null << QVariant(12.0) << StockColumn::CalculatedStock << Holder::None;
    QTest::newRow("empty allowed never colours the orders")
        << QVariant(-5.0) << null << QVariant(12.0) << StockColumn::StockPlusOrdered << Holder::None;
    QTest::newRow("two empty stocks are equal")
        << null << null << QVariant(12.0) << StockColumn::CalculatedStock << Holder::None;
    QTest::newRow("empty orders below allowed: red")
        << QVariant(5.0) << QVariant(10.0) << null << StockColumn::StockPlusOrdered << Holder::Red;
}

void tst_shortagetab::cellRules()
{
    QFETCH(QVariant, calculated);
    QFETCH(QVariant, allowed);
    QFETCH(QVariant, plusOrdered);
    QFETCH(shortage::StockColumn, column);
    QFETCH(shortage::Holder, expected);
    // The rule is checked on its own, without a tab or a database.
    QCOMPARE(shortage::cellHolder(column, calculated, allowed, plusOrdered), expected);
}

void tst_shortagetab::loadedRowsAreColouredFromTheHolders_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QColor>("expected"); // invalid: the grid's own colour
    // The red, green and tint colours the tab paints for the Red, Green and Blue holders; `none`
    // is the invalid colour.
    const QColor red(255, 47, 47), green(170, 255, 213), tint(202, 255, 255), none;
    // Row А-1 holds calculated 5, allowed 10 and 12 with orders, as the row names give.
    QTest::newRow("5 < 10: calculated red") << u"А-1"_s << u"Расч_Ост"_s << red;
    QTest::newRow("5 < 10: allowed red") << u"А-1"_s << u"Допустимый_Остаток"_s << red;
    QTest::newRow("5 < 10, 12 ordered: green") << u"А-1"_s << u"Плюс_Остаток_Заказано"_s << green;
    QTest::newRow("actual stock tinted") << u"А-1"_s << u"Факт_Остаток"_s << tint;
    QTest::newRow("ordered column plain") << u"А-1"_s << u"Заказано"_s << none;
    QTest::newRow("designation plain") << u"А-1"_s << u"Обозначение"_s << none;
    QTest::newRow("5 < 10, 5 ordered: red") << u"А-2"_s << u"Плюс_Остаток_Заказано"_s << red;
    // Row А-3 holds calculated −3, allowed 2 and 0 with orders, so its orders column is red.
    QTest::newRow("-3 < 2, 0: red") << u"А-3"_s << u"Плюс_Остаток_Заказано"_s << red;
    QTest::newRow("equal: calculated plain") << u"А-4"_s << u"Расч_Ост"_s << none;
    QTest::newRow("equal: allowed plain") << u"А-4"_s << u"Допустимый_Остаток"_s << none;
    QTest::newRow("equal: orders plain") << u"А-4"_s << u"Плюс_Остаток_Заказано"_s << none;
    QTest::newRow("equal: actual still tinted") << u"А-4"_s << u"Факт_Остаток"_s << tint;
    // Row А-5 has no allowed stock, so its calculated stock is left plain.
    QTest::newRow("empty allowed: plain") << u"А-5"_s << u"Расч_Ост"_s << none;
    QTest::newRow("above allowed: plain") << u"Б-1"_s << u"Расч_Ост"_s << none;
}

void tst_shortagetab::loadedRowsAreColouredFromTheHolders()
{
    QFETCH(QString, designation);
    QFETCH(QString, field);
    QFETCH(QColor, expected);
    Harness h(administrator());
    h.load();
    CellColours colours;
    // The draw handler is called directly with the row's position in the grid and the field's
    // column, and it fills `colours`.
    h.tab.DBGridEh_defDrawColumnCell(h.positionOf(designation), h.tab.MemTableEh_Def.fieldIndex(field),
                                     colours);
    QCOMPARE(colours.background, expected);
    QVERIFY(!colours.text.isValid()); // the text keeps the grid's colour
}

void tst_shortagetab::cellsFollowAChangedHolder()
{
    Harness h(administrator());
    h.load();
    // The red holder's colour is the Base colour of the `Edit_color_red` box, and it is read at
    // draw time, so changing it after the load recolours the cells.
    QPalette other = child<QLineEdit>(&h.tab, "Edit_color_red")->palette();
    other.setColor(QPalette::Base, Qt::magenta);
    child<QLineEdit>(&h.tab, "Edit_color_red")->setPalette(other);
    CellColours colours;
    h.tab.DBGridEh_defDrawColumnCell(h.positionOf(u"А-1"_s), h.tab.MemTableEh_Def.fieldIndex(u"Расч_Ост"_s),
                                     colours);
    QCOMPARE(colours.background, QColor(Qt::magenta));
    // The blue holder's box stays hidden.
    QVERIFY(child<QLineEdit>(&h.tab, "Edit_color_blue")->isHidden());
}

void tst_shortagetab::rowsInUnapprovedRequestsOfTheirWorkshopAreFlagged_data()
{
    QTest::addColumn<TTek_polz>("signedIn");
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("toolTip");
    // A crib-only user of workshop 1, whose list is only that workshop's rows.
    const TTek_polz crib12 = user(true, false, false, 1);
    // Two requests give the plural wording and both numbers joined by ", "; one request gives the
    // singular wording.
    const QString inTwo = u"Уже есть в неутверждённых заявках цеха №2, №3"_s;
    // Request 2 holds А-2 twice, yet its number appears only once in the tooltip.
    QTest::newRow("two unapproved requests, one of them twice") << administrator() << u"А-2"_s << inTwo;
    QTest::newRow("the workshop's own list") << crib12 << u"А-2"_s << inTwo;
    // Б-1 is in requests 3 and 4, but only request 4 belongs to Б-1's workshop, so only №4 is
    // named.
    QTest::newRow("only a request of the item's workshop")
        << administrator() << u"Б-1"_s << u"Уже есть в неутверждённой заявке цеха №4"_s;
    QTest::newRow("an approved request does not flag") << administrator() << u"А-1"_s << QString();
    QTest::newRow("in no request") << crib12 << u"А-4"_s << QString();
}

// Request 2 (workshop "12") holds А-2 twice, request 3 ("12") holds А-2 and Б-1, request 4 ("14")
// holds Б-1; approved request 1 holds А-1.
void tst_shortagetab::rowsInUnapprovedRequestsOfTheirWorkshopAreFlagged()
{
    QFETCH(TTek_polz, signedIn);
    QFETCH(QString, designation);
    QFETCH(QString, toolTip);
    Harness h(signedIn);
    // The requests and their lines are inserted before the load, since the flags are read during
    // it. Both new requests have approval 0, so they count as unapproved.
    h.db.exec(uR"(
        INSERT INTO Заявки_ИРК (КодЗаявки, Код_Цеха, КодИзготовителя, Год, НомерЗаявки, ДатаЗаявки, ЗаявкаУтвЦехом)
        VALUES (3, 1, 1, 2024, 3, '2024-04-01', 0), (4, 2, 2, 2024, 4, '2024-04-02', 0);
        INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Ном_пп, КолЗаказ, Зак_ИРК)
        VALUES (3, 2, 1, 1, 0), (2, 2, 1, 1, 0), (2, 2, 2, 1, 0), (3, 6, 2, 1, 0), (4, 6, 1, 1, 0);
    )"_s);
    h.load();

    const RowBadge badge = h.tab.DBGridEh_defRowBadge(h.positionOf(designation));
    QCOMPARE(badge.toolTip, toolTip);
    // A badge is empty exactly when it has no tooltip.
    QCOMPARE(badge.isEmpty(), toolTip.isEmpty());
}

// The flags are part of the list: when they cannot be read, the list is not loaded either, and the
// load can be tried again.
void tst_shortagetab::listWithoutItsFlagsStaysNotLoaded()
{
    Harness h(administrator());
    // The definition of the flags' view is saved so that it can be recreated after the failed
    // load.
    const QString view =
        h.db.value(u"SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'View_Заявки_сп'"_s)
            .toString();
    h.db.exec(u"DROP VIEW View_Заявки_сп"_s);

    h.load();

    QCOMPARE(h.messages.shown().size(), 1);
    QCOMPARE(h.messages.shown().first().icon, QMessageBox::Critical);
    QVERIFY2(h.messages.shown().first().text.contains(u"View_Заявки_сп"_s),
             qPrintable(h.messages.shown().first().text));
    QVERIFY(!h.tab.MemTableEh_Def.isOpen());
    QVERIFY(!h.tab.MemTableEh_Def.controlsDisabled());
    QVERIFY(child<QLabel>(&h.tab, "Label_wait")->isHidden());
    // Neither the add-request button nor the `BitBtn_xls_def` button may be enabled while the list
    // is not loaded.
    QVERIFY(!child<QPushButton>(&h.tab, "BitBtn_add_za")->isEnabled());
    QVERIFY(!child<QPushButton>(&h.tab, "BitBtn_xls_def")->isEnabled());

    h.db.exec(view);
    h.load();
    // Once the view is back, the same tab loads all six rows and enables both buttons.
    QCOMPARE(h.tab.MemTableEh_Def.recordCount(), 6);
    QVERIFY(child<QPushButton>(&h.tab, "BitBtn_add_za")->isEnabled());
    QVERIFY(child<QPushButton>(&h.tab, "BitBtn_xls_def")->isEnabled());
}

void tst_shortagetab::pictureOfTheLoadedTab()
{
    Harness h(administrator());
    h.tab.resize(ui::px(1202), ui::px(620));
    h.tab.show();
    h.load();
    // Two marked rows and the current row on Б-1 make those states visible in the picture.
    child<DataGrid>(&h.tab, "DBGridEh_def")->setMarked(h.rowIdOf(u"А-1"_s), true);
    child<DataGrid>(&h.tab, "DBGridEh_def")->setMarked(h.rowIdOf(u"А-3"_s), true);
    h.tab.MemTableEh_Def.locate(u"Обозначение"_s, u"Б-1"_s);
    QCoreApplication::processEvents();

    const QImage picture = h.tab.grab().toImage();
    QVERIFY(picture.save(testOutputPath(u"shortage_tab.png"_s)));

    // The painted cells carry the holders' colours (sampled at the left edge, away from the text).
    auto sample = [&](const QString& designation, const QString& field) {
        const QModelIndex index =
            child<DataGrid>(&h.tab, "DBGridEh_def")
                ->model()
                ->index(h.positionOf(designation), h.tab.MemTableEh_Def.fieldIndex(field));
        const QRect cell = child<DataGrid>(&h.tab, "DBGridEh_def")->visualRect(index);
        const QPoint at = child<DataGrid>(&h.tab, "DBGridEh_def")
                              ->viewport()
                              ->mapTo(&h.tab, QPoint(cell.left() + 3, cell.center().y()));
        // The grabbed image is in device pixels, so the logical point is scaled by the image's
        // pixel ratio.
        return picture.pixelColor(at * picture.devicePixelRatio());
    };
    // These painted colours match the holder colours in the table-driven colour test.
    QCOMPARE(sample(u"А-1"_s, u"Расч_Ост"_s), QColor(255, 47, 47));
    QCOMPARE(sample(u"А-1"_s, u"Плюс_Остаток_Заказано"_s), QColor(170, 255, 213));
    QCOMPARE(sample(u"А-4"_s, u"Факт_Остаток"_s), QColor(202, 255, 255));
}

// Creates the application object that the widgets need and runs every private slot in order.
QTEST_MAIN(tst_shortagetab)
#include "tst_shortagetab.moc"
