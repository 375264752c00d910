/*
 * Drives a DataGrid bound to the fixture's five-row tool list using mouse clicks, keys and direct
 * calls, then checks the results on the Dataset, the grid's model and its GridHeader. init builds
 * a fresh grid for every test and installs ScriptedMessages through ScopedServices, so message
 * boxes are recorded and answered from a queue instead of being shown. cleanup destroys the grid
 * before the dataset the grid points to. The Field values serve as dataset field positions and as
 * header section indices alike. The helpers click the middle of a title section or a cell, as a
 * user would. Many checks read geometry or grab pixels, so the grid is shown and exposed before
 * each test.
 */
#include "common/columntexts.h"
#include "common/scripted.h"
#include "common/testoutput.h"
#include "db/dberror.h"
#include "ui/datagrid.h"
#include "ui/gridheader.h"
#include "ui/gridindicator.h"
#include "ui/gridmodel.h"
#include "ui/messages.h"
#include "ui/services.h"
#include "ui/titlewrap.h"
#include "ui/uihelpers.h"
#include "ui_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
// These are the field positions of the tool list, in the column order given to setColumns in init,
// so each value is also a model column and a header section.
enum Field
{
    Code,
    Name,
    Price,
    Approved,
    Date
};

// The tool tip that a hover at `pos` brings up ("" for none).
QString toolTipAt(QWidget* widget, QPoint pos)
{
    QToolTip::hideText(); // hides after a short delay: wait for it
    // If an earlier tip is still up, a new hover could not be told apart from it, so a marker text
    // is returned that no expected value equals.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return u"(an old tip stayed)"_s;
    // A ToolTip help event at pos, with its global position, is what a hover delivers; sending it
    // directly skips the hover delay.
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Renders sort keys as a field number followed by + or -, joined by commas; for example, Цена
// ascending then Обозначение descending gives "2+,1-".
QString keysText(const QList<Dataset::SortKey>& keys)
{
    QStringList parts;
    for (const auto& key : keys)
        parts << QString::number(key.field) + (key.order == Qt::AscendingOrder ? u"+"_s : u"-"_s);
    return parts.join(u',');
}
} // namespace

// Drives a grid as a user would, on the five-row tool list of the fixture.
class tst_datagrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void titleClicksSortTheRows_data();
    void titleClicksSortTheRows();
    void filterRowAppliesAfterAPauseOrAtOnceOnEnter();
    void filterRowCombinesWithTheDatasetFilter();
    void refusedConditionTintsItsEditorWithoutAMessage();
    void filterDroppedByAReopenIsShown();
    void marksSurviveSortAndFilterAndReadInScreenOrder();
    void manyRowsAreMarkedByRangeKeysAndMenu_data();
    void manyRowsAreMarkedByRangeKeysAndMenu();
    void clickBesideTheCheckBoxSelectsTheRow();
    void currentRowAndCursorStayTheSame();
    void ctrlFOpensTheFindDialog();
    void findNextSearchesAsAsked_data();
    void findNextSearchesAsAsked();
    void editingACellWritesToTheDatasetsEditState_data();
    void editingACellWritesToTheDatasetsEditState();
    void keyHookRunsBeforeTheGridAndMayLetTheKeyGoOn();
    void ctrlDeleteDeletesOnlyWhenSwitchedOn_data();
    void ctrlDeleteDeletesOnlyWhenSwitchedOn();
    void sortAndFilterKeepColumnStateAndCursor();
    void fittedWidthsFillTheViewportAndKeepTheUsersResize();
    void filterEditorsFollowTheirSections_data();
    void filterEditorsFollowTheirSections();
    void upperTitleSpansAdjacentColumns_data();
    void upperTitleSpansAdjacentColumns();
    void titlesWrapAtBlanks_data();
    void titlesWrapAtBlanks();
    void multiLineTitlesShowWholeTitlesAndKeepTheFilterRowBelow_data();
    void multiLineTitlesShowWholeTitlesAndKeepTheFilterRowBelow();
    void fittedColumnsKeepTheirTitleWordsWhole();
    void checkBoxSitsInTheMiddleOfItsCell();
    void cellPainterIsAskedOnlyForPaintedCells();
    void toolTipsShowOnlyTextThatDoesNotFit();
    void typingSearchesTheCurrentColumn();
    void picture();

private:
    // Clicks the middle of a field's title section, taking the position from the header so that
    // moved sections and scrolling are followed.
    void clickTitle(int field, Qt::KeyboardModifiers modifiers = {});
    // visualRect gives the cell in viewport coordinates, which is the space mouseClick on the
    // viewport expects.
    void clickCell(int row, int field);

    // Records message boxes; tests read shown() or texts() and queue answers with enqueueAnswer.
    std::unique_ptr<ScriptedMessages> m_messages;
    // Installs m_messages as the message service while a test runs; the second service is left
    // null.
    std::unique_ptr<ScopedServices> m_services;
    std::unique_ptr<Dataset> m_dataset;
    std::unique_ptr<DataGrid> m_grid;
};

void tst_datagrid::init()
{
    // ScriptedMessages is set up before the grid, so any message shown while the grid is built
    // goes to it.
    m_messages = std::make_unique<ScriptedMessages>();
    m_services = std::make_unique<ScopedServices>(Services{m_messages.get(), nullptr});
    m_dataset = std::make_unique<Dataset>();
    fixture::openTools(*m_dataset);
    m_grid = std::make_unique<DataGrid>();
    m_grid->setDataset(m_dataset.get());
    // Код is hidden; the titles written as "upper|lower" put Обозначение and Цена under a shared
    // upper title Оснастка, and Цена may not grow past 100.
    m_grid->setColumns({{.field = u"Код"_s, .width = 40, .visible = false},
                        {.field = u"Обозначение"_s, .title = u"Оснастка|Обозначение"_s, .width = 150},
                        {.field = u"Цена"_s, .title = u"Оснастка|Цена"_s, .width = 80, .maxWidth = 100},
                        {.field = u"Утв"_s, .width = 50},
                        {.field = u"Дата"_s, .title = u"Дата создания"_s, .width = 100}});
    m_grid->setFilterRowVisible(true);
    m_grid->setRowMarksEnabled(true);
    m_grid->setMultiLineTitles(true);
    // A 50 ms pause before typed filter text applies keeps the QTRY waits short.
    m_grid->titleHeader()->setFilterDelay(50);
    m_grid->resize(640, 260);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void tst_datagrid::cleanup()
{
    // The grid goes first because it refers to the dataset and uses the services.
    m_grid.reset();
    m_dataset.reset();
    m_services.reset();
}

void tst_datagrid::clickTitle(int field, Qt::KeyboardModifiers modifiers)
{
    GridHeader* header = m_grid->titleHeader();
    // Positions are in viewport coordinates; sectionViewportPosition already accounts for moved
    // sections and horizontal scrolling.
    const QRect section(header->sectionViewportPosition(field), 0, header->sectionSize(field),
                        header->viewport()->height());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, section.center());
}

void tst_datagrid::clickCell(int row, int field)
{
    const QRect cell = m_grid->visualRect(m_grid->model()->index(row, field));
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void tst_datagrid::titleClicksSortTheRows_data()
{
    QTest::addColumn<QStringList>("clicks"); // field numbers, "^" for Ctrl
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("codes");
    // Texts compare as the locale does: case does not put "Фреза" before "метчик".
    QTest::newRow("one click") << QStringList{u"1"_s} << u"1+"_s << u"4,5,2,1,3"_s;
    // A second click reverses the key, so the codes come out in exactly the reverse order of one
    // click.
    QTest::newRow("second click reverses") << QStringList{u"1"_s, u"1"_s} << u"1-"_s << u"3,1,2,5,4"_s;
    // Ctrl+click appends Обозначение as a second key, and rows equal on Цена are ordered by it.
    QTest::newRow("ctrl adds a second key") << QStringList{u"2"_s, u"^1"_s} << u"2+,1+"_s << u"5,4,2,1,3"_s;
    QTest::newRow("ctrl reverses the second key in place")
        << QStringList{u"2"_s, u"^1"_s, u"^1"_s} << u"2+,1-"_s << u"5,2,4,1,3"_s;
    // A plain click drops both keys and sorts by Дата alone.
    QTest::newRow("plain click replaces several keys")
        << QStringList{u"2"_s, u"^1"_s, u"4"_s} << u"4+"_s << u"3,5,2,1,4"_s;
}

void tst_datagrid::titleClicksSortTheRows()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, keys);
    QFETCH(QString, codes);
    // A leading "^" marks a Ctrl+click, and the rest of the text is the field number.
    for (const QString& click : clicks) {
        const bool ctrl = click.startsWith(u'^');
        clickTitle(click.mid(ctrl ? 1 : 0).toInt(), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    }
    // The sort is checked both on the dataset and on the grid's model, so the two must agree on
    // the row order.
    QCOMPARE(keysText(m_dataset->sort()), keys);
    QCOMPARE(columnTexts(*m_dataset), codes);
    QCOMPARE(columnTexts(*m_grid->model(), Code), codes);
}

void tst_datagrid::filterRowAppliesAfterAPauseOrAtOnceOnEnter()
{
    QLineEdit* name = m_grid->titleHeader()->filterEditor(Name);
    QVERIFY(name && name->isVisible());
    fixture::type(name, u"фреза"_s);
    QCOMPARE(m_dataset->recordCount(), 5); // still typing
    // QTRY waits past the 50 ms pause for the condition to apply; lower-case "фреза" still matches
    // the "Фреза" rows, codes 1 and 3.
    QTRY_COMPARE(m_dataset->recordCount(), 2);
    QCOMPARE(columnTexts(*m_dataset), u"1,3"_s);

    QLineEdit* price = m_grid->titleHeader()->filterEditor(Price);
    fixture::type(price, u">200"_s);
    // Return applies the condition at once, without the pause; the conditions of both columns hold
    // together, which leaves only code 3.
    QTest::keyClick(price, Qt::Key_Return);
    QCOMPARE(columnTexts(*m_dataset), u"3"_s);
    // The typed text becomes the dataset's condition for that field exactly as written.
    QCOMPARE(m_dataset->fieldCondition(Price), u">200"_s);

    // Clearing the filter row empties the editors and lifts their conditions.
    m_grid->clearFilterRow();
    QCOMPARE(m_dataset->recordCount(), 5);
    QVERIFY(name->text().isEmpty());
}

void tst_datagrid::filterRowCombinesWithTheDatasetFilter()
{
    // The dataset's own filter and the filter row apply together: Цена < 200 and a name matching
    // "ФРЕЗА" regardless of case leave only code 1.
    m_dataset->setFilterText(u"(Цена < 200)"_s);
    m_dataset->setFiltered(true);
    m_grid->setFilterText(u"Обозначение"_s, u"ФРЕЗА"_s);
    QCOMPARE(columnTexts(*m_dataset), u"1"_s);
    QCOMPARE(columnTexts(*m_grid->model(), Name), u"Фреза А"_s);
}

void tst_datagrid::refusedConditionTintsItsEditorWithoutAMessage()
{
    QLineEdit* price = m_grid->titleHeader()->filterEditor(Price);
    fixture::type(price, u">abc"_s);
    // A condition that cannot be applied leaves all five rows, puts a tool tip on its editor and
    // shows no message box.
    QTest::keyClick(price, Qt::Key_Return);
    QCOMPARE(m_dataset->recordCount(), 5);
    QVERIFY(!price->toolTip().isEmpty());
    QVERIFY(m_messages->shown().isEmpty());

    // A valid condition afterwards applies and clears the tool tip; "45" on Цена matches codes 2
    // and 4.
    price->clear();
    fixture::type(price, u"45"_s);
    QTest::keyClick(price, Qt::Key_Return);
    QCOMPARE(columnTexts(*m_dataset), u"2,4"_s);
    QVERIFY(price->toolTip().isEmpty());
}

void tst_datagrid::filterDroppedByAReopenIsShown()
{
    m_dataset->setFilterText(u"Цена > 100"_s);
    m_dataset->setFiltered(true);
    QCOMPARE(columnTexts(*m_dataset), u"1,3"_s);
    // The same grid reopened on rows without the filtered field: every row shows, and the user is told.
    m_dataset->openWith({{u"Код"_s, FieldKind::Integer}, {u"Обозначение"_s, FieldKind::Text}},
                        {{1, u"А"_s}, {2, u"Б"_s}});
    QCOMPARE(m_dataset->recordCount(), 2);
    // Exactly one message names the dropped condition; the test fixes only the start of its text.
    QCOMPARE(m_messages->shown().size(), 1);
    QVERIFY2(m_messages->shown().first().text.startsWith(u"Условие отбора «Цена > 100» снято: "_s),
             qPrintable(m_messages->shown().first().text));
}

void tst_datagrid::marksSurviveSortAndFilterAndReadInScreenOrder()
{
    GridIndicator* indicator = m_grid->indicator();
    m_dataset->setCurrentRow(0);
    for (int row : {3, 0, 2}) // codes 4, 1, 3
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, indicator->checkBoxRect(row).center());
    QCOMPARE(m_dataset->currentRow(), 0); // a click in a box does not move the cursor
    // Each marked row id is turned back into a code through its current position, and the order
    // follows the screen, not the order of clicking.
    auto markedCodes = [this] {
        QStringList codes;
        for (Dataset::RowId id : m_grid->markedRowIds())
            codes << m_dataset->textAt(m_dataset->positionOf(id), Code);
        return codes.join(u',');
    };
    // The boxes were clicked for codes 4, 1 and 3, yet they are read in screen order as 1, 3, 4.
    QCOMPARE(markedCodes(), u"1,3,4"_s);
    QCOMPARE(m_grid->markedCount(), 3);

    clickTitle(Price);
    clickTitle(Price); // descending: 3, 1, 2, 4, 5
    // The marks follow their rows through the sort: screen order 3, 1, 2, 4, 5 reads as 3, 1, 4.
    QCOMPARE(markedCodes(), u"3,1,4"_s);

    m_grid->setFilterText(u"Обозначение"_s, u"фреза"_s);
    QCOMPARE(markedCodes(), u"3,1"_s); // code 4 is filtered out: not read …
    m_grid->setFilterText(u"Обозначение"_s, QString());
    QCOMPARE(markedCodes(), u"3,1,4"_s); // … but kept

    // Row 0 now holds code 3, so this click removes code 3's mark.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, indicator->checkBoxRect(0).center());
    QCOMPARE(markedCodes(), u"1,4"_s); // unmarked again

    m_grid->clearMarks();
    QCOMPARE(m_grid->markedCount(), 0);

    // setMarked takes a row id, not a screen position.
    m_grid->setMarked(m_dataset->rowId(1), true);
    fixture::openTools(*m_dataset); // new row ids: old marks would point anywhere
    QCOMPARE(m_grid->markedCount(), 0);
}

// Marking many rows: Shift+click gives the range from the box clicked last the state of the clicked
// row, Space toggles the current row, Ctrl+A marks what passes the filters, Ctrl+Shift+A clears.
// Marks are read in screen order, whatever the order of marking.
void tst_datagrid::manyRowsAreMarkedByRangeKeysAndMenu_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("marked");
    // Steps: "c<row>" click a box, "s<row>" Shift+click a box, "space<row>" Space on a current row,
    // "all" Ctrl+A, "none" Ctrl+Shift+A, "filter" only the "Фреза" rows pass (codes 1, 3).
    QTest::newRow("range downwards") << u"c1 s3"_s << u"2,3,4"_s;
    // A range may run upwards: c4 then s1 covers positions 1 to 4.
    QTest::newRow("range upwards") << u"c4 s1"_s << u"2,3,4,5"_s;
    // After Ctrl+A, c2 unmarks position 2, and the Shift+click gives positions 2 to 4 that
    // unmarked state, leaving codes 1 and 2.
    QTest::newRow("range unmarks") << u"all c2 s4"_s << u"1,2"_s;
    // With no box clicked before, Shift+click marks only its own row.
    QTest::newRow("shift without a box clicked before") << u"s2"_s << u"3"_s;
    // Space twice on position 1 cancels out, which leaves code 4 from position 3.
    QTest::newRow("space toggles") << u"space1 space3 space1"_s << u"4"_s;
    // Ctrl+A marks only the rows that pass the filter.
    QTest::newRow("all passing the filter") << u"filter all"_s << u"1,3"_s;
    // Ctrl+Shift+A removes every mark, so the joined text is empty.
    QTest::newRow("clear") << u"c0 c4 none"_s << QString();
}

void tst_datagrid::manyRowsAreMarkedByRangeKeysAndMenu()
{
    QFETCH(QString, steps);
    QFETCH(QString, marked);
    GridIndicator* indicator = m_grid->indicator();
    // The grid takes focus so that the key clicks reach it.
    m_grid->setFocus();
    for (const QString& step : steps.split(u' ')) {
        if (step == u"all") {
            QTest::keyClick(m_grid.get(), Qt::Key_A, Qt::ControlModifier);
        } else if (step == u"none") {
            QTest::keyClick(m_grid.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (step == u"filter") {
            m_grid->setFilterText(u"Обозначение"_s, u"фреза"_s);
        } else if (step.startsWith(u"space")) {
            // Space acts on the current row, so the dataset's cursor is moved there first.
            m_dataset->setCurrentRow(step.mid(5).toInt());
            QTest::keyClick(m_grid.get(), Qt::Key_Space);
        } else {
            const int row = step.mid(1).toInt();
            const Qt::KeyboardModifiers modifiers =
                step.startsWith(u's') ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::mouseClick(indicator->viewport(), Qt::LeftButton, modifiers,
                              indicator->checkBoxRect(row).center());
        }
    }
    // The filter is lifted before reading, so every kept mark is counted, and the filtered case
    // shows that hidden rows were never marked.
    m_grid->setFilterText(u"Обозначение"_s, QString());
    QStringList codes;
    for (Dataset::RowId id : m_grid->markedRowIds())
        codes << m_dataset->textAt(m_dataset->positionOf(id), Code);
    QCOMPARE(codes.join(u','), marked);
}

void tst_datagrid::clickBesideTheCheckBoxSelectsTheRow()
{
    GridIndicator* indicator = m_grid->indicator();
    const QRect box = indicator->checkBoxRect(2);
    // x = 3 lies in the indicator beside the box; such a click makes row 2 current and marks
    // nothing.
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, QPoint(3, box.center().y()));
    QCOMPARE(m_dataset->currentRow(), 2);
    QCOMPARE(m_grid->markedCount(), 0);
}

void tst_datagrid::currentRowAndCursorStayTheSame()
{
    // Moving the dataset's cursor makes that row the grid's current index and selects the whole
    // row.
    m_dataset->setCurrentRow(3);
    QCOMPARE(m_grid->currentIndex().row(), 3);
    QVERIFY(m_grid->selectionModel()->isRowSelected(3, {}));

    clickCell(1, Name);
    QCOMPARE(m_dataset->currentRow(), 1);

    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(m_dataset->currentRow(), 2);

    // Sorting keeps the cursor on its row, and the view follows it.
    const Dataset::RowId id = m_dataset->bookmark();
    clickTitle(Name);
    // bookmark gives the current row's id, which is the same after the name sort, and the grid's
    // current index follows the row to its new position.
    QCOMPARE(m_dataset->bookmark(), id);
    QCOMPARE(m_grid->currentIndex().row(), m_dataset->currentRow());
}

void tst_datagrid::ctrlFOpensTheFindDialog()
{
    m_grid->setFocus();
    // Ctrl+F opens a FindDialog as a child of the grid.
    QTest::keyClick(m_grid.get(), Qt::Key_F, Qt::ControlModifier);
    auto* dialog = m_grid->findChild<FindDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->columnBox()->count(), 5); // all columns + 4 shown ones
    // The item for a two-part title joins the upper and lower parts with a blank instead of "|".
    QCOMPARE(dialog->columnBox()->itemText(1), u"Оснастка Обозначение"_s);

    // The search ignores case, so "ФРЕЗА" finds the "Фреза" rows.
    dialog->textEdit()->setText(u"ФРЕЗА"_s);
    auto* next = dialog->findChild<QPushButton*>();
    QVERIFY(next);
    next->click();
    QCOMPARE(m_dataset->currentRow(), 2); // the next "Фреза" after the first row
    next->click();
    QCOMPARE(m_dataset->currentRow(), 2); // nothing further down
}

void tst_datagrid::findNextSearchesAsAsked_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected"); // -1: not found, the cursor stays
    // A field of -1 searches every shown column, and whole = false accepts part of a field;
    // starting after row 0, "ло" is found at row 1.
    QTest::newRow("part of a field, any column") << 0 << u"ло"_s << -1 << false << true << 1;
    // A whole-field match needs the entire cell text, so "Фреза" does not match "Фреза А".
    QTest::newRow("whole field misses a part") << 0 << u"Фреза"_s << int(Name) << true << true << -1;
    QTest::newRow("whole field, case ignored") << 0 << u"МЕТЧИК"_s << int(Name) << true << true << 3;
    // Restricted to Обозначение, "45" is not found, even though a price of 45 exists.
    QTest::newRow("one column only") << 0 << u"45"_s << int(Name) << false << true << -1;
    // Numbers compare as shown in the cell, so the whole text "45" matches the price at row 1.
    QTest::newRow("numbers as shown") << 0 << u"45"_s << int(Price) << true << true << 1;
    QTest::newRow("dates as shown") << 0 << u"10.03.2024"_s << -1 << false << true << 3;
    // Searching upwards from row 4, the first "фреза" is at row 2.
    QTest::newRow("upwards") << 4 << u"фреза"_s << -1 << false << false << 2;
    // The whole text "5" is expected to match only in the hidden Код column, so no row is found.
    QTest::newRow("hidden columns are not searched") << 0 << u"5"_s << -1 << true << true << -1;
}

void tst_datagrid::findNextSearchesAsAsked()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(bool, whole);
    QFETCH(bool, forward);
    QFETCH(int, expected);
    m_dataset->setCurrentRow(from);
    // findNext returns whether a row was found, and it moves the cursor only when one was.
    QCOMPARE(m_grid->findNext({text, field, whole, forward}), expected >= 0);
    QCOMPARE(m_dataset->currentRow(), expected >= 0 ? expected : from);
    QCOMPARE(m_grid->currentIndex().row(), m_dataset->currentRow());
}

void tst_datagrid::editingACellWritesToTheDatasetsEditState_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("text") << int(Name) << u"Зенкер"_s << QVariant(u"Зенкер"_s);
    // The comma typed in the editor is read as the decimal separator.
    QTest::newRow("number with a comma") << int(Price) << u"12,5"_s << QVariant(12.5);
    QTest::newRow("date") << int(Date) << u"03.04.2025"_s << QVariant(QDate(2025, 4, 3));
    // 31.02 is not a date, so the row keeps its date of 15.01.2024.
    QTest::newRow("bad date keeps the value") << int(Date) << u"31.02.2025"_s << QVariant(QDate(2024, 1, 15));
}

void tst_datagrid::editingACellWritesToTheDatasetsEditState()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    // The grid starts read-only, and editing needs that switched off.
    m_grid->setReadOnly(false);
    clickCell(1, field);
    m_grid->setFocus();
    // The first character typed on the grid opens the cell editor and goes into it; the rest is
    // typed into that editor.
    fixture::type(m_grid.get(), typed.left(1));
    auto* editor = m_grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    fixture::type(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits from a queued call
    QCOMPARE(m_dataset->currentRow(), 1);
    QCOMPARE(m_dataset->value(field), stored);
    // Only the bad date leaves the old value in place, so only that case ends in Browse instead of
    // Edit.
    const bool changed = stored != QVariant(QDate(2024, 1, 15));
    QCOMPARE(m_dataset->state(), changed ? Dataset::State::Edit : Dataset::State::Browse);

    // A read-only column opens no editor.
    m_grid->setColumnReadOnly(u"Обозначение"_s, true);
    QVERIFY(!(m_grid->model()->flags(m_grid->model()->index(1, Name)) & Qt::ItemIsEditable));
    QVERIFY(m_grid->model()->flags(m_grid->model()->index(1, Price)) & Qt::ItemIsEditable);
}

void tst_datagrid::keyHookRunsBeforeTheGridAndMayLetTheKeyGoOn()
{
    QList<int> seen;
    // As the lines grid does: Down saves the edited line first, then moves on.
    m_grid->setKeyHook([&](QKeyEvent* event) {
        // The hook records every key it is shown, consumed or not.
        seen << event->key();
        if (event->key() == Qt::Key_Down && m_dataset->isEditing())
            m_dataset->post();
        // Returning true consumes the key; only X is consumed, so Down still moves the cursor
        // after the hook has posted.
        return event->key() == Qt::Key_X;
    });
    m_dataset->setCurrentRow(0);
    // setValue starts an edit on row 0, and the hook posts it on Down before the grid moves.
    m_dataset->setValue(u"Цена"_s, 99);
    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
    // The int 99 is stored as the double 99.0 in the price field.
    QCOMPARE(m_dataset->valueAt(0, Price), QVariant(99.0));
    QCOMPARE(m_dataset->currentRow(), 1);

    QTest::keyClick(m_grid.get(), Qt::Key_X); // consumed
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(m_dataset->currentRow(), 2);
    QCOMPARE(seen, QList<int>({Qt::Key_Down, Qt::Key_X, Qt::Key_Down}));

    // The grid catches a DbError thrown from the hook and shows its text as a message, and the key
    // goes no further.
    m_grid->setKeyHook([](QKeyEvent*) -> bool { throw DbError(u"Строка не сохранена"_s); });
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(m_dataset->currentRow(), 2); // the key ends with the error
    QCOMPARE(m_messages->texts(), QStringList{u"Строка не сохранена"_s});
}

void tst_datagrid::ctrlDeleteDeletesOnlyWhenSwitchedOn_data()
{
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("codes");
    // The queued answer is used only if a confirmation is asked for.
    QTest::newRow("off") << false << int(QMessageBox::Ok) << u"1,2,3,4,5"_s;
    QTest::newRow("on, confirmed") << true << int(QMessageBox::Ok) << u"1,3,4,5"_s;
    QTest::newRow("on, cancelled") << true << int(QMessageBox::Cancel) << u"1,2,3,4,5"_s;
}

void tst_datagrid::ctrlDeleteDeletesOnlyWhenSwitchedOn()
{
    QFETCH(bool, switchedOn);
    QFETCH(int, answer);
    QFETCH(QString, codes);
    m_grid->setReadOnly(false);
    m_grid->setRowDeletion(switchedOn ? DataGrid::RowDeletion::Confirm : DataGrid::RowDeletion::Off);
    // The answer is queued before the key so that the confirmation can take it.
    m_messages->enqueueAnswer(QMessageBox::StandardButton(answer));
    m_dataset->setCurrentRow(1);
    m_grid->setFocus();
    QTest::keyClick(m_grid.get(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(columnTexts(*m_dataset), codes);
    // With deletion switched on, exactly one confirmation is asked with Ok and Cancel, and Cancel
    // keeps the row.
    QCOMPARE(m_messages->shown().size(), switchedOn ? 1 : 0);
    if (switchedOn)
        QCOMPARE(m_messages->shown().first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

void tst_datagrid::sortAndFilterKeepColumnStateAndCursor()
{
    // The tester checks every change the model reports while sorting and filtering against
    // QAbstractItemModel's rules, and any breach fails the test through QtTest.
    QAbstractItemModelTester tester(m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Fitted widths are switched off so that the section resized below keeps its width of 123.
    m_grid->setFitWidths(false);
    GridHeader* header = m_grid->titleHeader();
    header->resizeSection(Name, 123);
    header->moveSection(header->visualIndex(Date), 1);
    m_grid->setColumnVisible(u"Утв"_s, false);
    // Each section is listed as field:visual index:hidden:size, so any change to order, visibility
    // or width shows up in the text.
    auto state = [&] {
        QStringList parts;
        for (int field = 0; field < header->count(); ++field)
            parts << u"%1:%2:%3:%4"_s.arg(field)
                         .arg(header->visualIndex(field))
                         .arg(header->isSectionHidden(field))
                         .arg(header->sectionSize(field));
        return parts.join(u' ');
    };
    const QString before = state();
    m_dataset->setCurrentRow(2); // code 3
    // After each of these operations the header state must equal the state recorded before the
    // first one.
    const std::function<void()> operations[] = {
        [&] { clickTitle(Price); },
        [&] { clickTitle(Name, Qt::ControlModifier); },
        [&] { m_grid->setFilterText(u"Обозначение"_s, u"фреза"_s); },
        [&] { m_grid->setFilterText(u"Обозначение"_s, u"нет такой"_s); },
        [&] { m_grid->setFilterText(u"Обозначение"_s, QString()); },
    };
    for (const auto& operation : operations) {
        operation();
        QCOMPARE(state(), before);
    }
    // The row was filtered out on the way: the cursor is on the first row of the sort (null price).
    QCOMPARE(m_dataset->textAt(m_dataset->currentRow(), Code), u"5"_s);
    QCOMPARE(m_grid->currentIndex().row(), m_dataset->currentRow());
}

void tst_datagrid::fittedWidthsFillTheViewportAndKeepTheUsersResize()
{
    m_grid->setFitWidths(true);
    GridHeader* header = m_grid->titleHeader();
    auto widths = [&] {
        QList<int> result;
        for (int field : {Name, Price, Approved, Date})
            result << header->sectionSize(field);
        return result;
    };
    auto sum = [](const QList<int>& list) { return std::accumulate(list.begin(), list.end(), 0); };
    // With fitted widths, the four visible sections fill the viewport exactly, and no horizontal
    // scroll bar is shown.
    QCOMPARE(sum(widths()), m_grid->viewport()->width());
    // Цена never goes beyond its maxWidth of 100, passed through ui::px.
    QVERIFY(header->sectionSize(Price) <= ui::px(100));
    QVERIFY(m_grid->horizontalScrollBar()->isHidden() || !m_grid->horizontalScrollBar()->isVisible());

    // The user drags the divider after "Обозначение": only its neighbour gives way.
    const QList<int> before = widths();
    header->resizeSection(Name, before[0] - 40);
    QList<int> after = widths();
    QCOMPARE(after[0], before[0] - 40);
    // Only Цена takes the 40 freed pixels, and it stops at its cap; for example, 90 + 40 = 130
    // would be held at ui::px(100).
    QCOMPARE(after[1], before[1] + 40 > ui::px(100) ? ui::px(100) : before[1] + 40);
    QCOMPARE(after[2], before[2]);
    QCOMPARE(after[3], before[3]);

    // A later window resize keeps the user's proportions rather than the designed ones.
    const double ratio = double(after[0]) / after[3];
    m_grid->resize(m_grid->width() + 200, m_grid->height());
    // The new room is shared out after resize events, so the sum is waited for.
    QTRY_COMPARE(sum(widths()), m_grid->viewport()->width());
    // The ratio of Обозначение to Дата stays within 0.05 of its value after the drag.
    QVERIFY(qAbs(double(widths()[0]) / widths()[3] - ratio) < 0.05);

    // Hiding a column gives its room to the others.
    m_grid->setColumnVisible(u"Утв"_s, false);
    // The hidden section keeps its size, which is subtracted, so the visible sections alone fill
    // the viewport.
    QCOMPARE(sum(widths()) - header->sectionSize(Approved), m_grid->viewport()->width());
}

void tst_datagrid::filterEditorsFollowTheirSections_data()
{
    QTest::addColumn<QString>("operation");
    // Each data row is one change that moves, resizes, hides or scrolls sections, or changes the
    // rows.
    for (const char* operation :
         {"resize", "move", "hide", "scroll", "sort", "filter to nothing", "grow grid"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void tst_datagrid::filterEditorsFollowTheirSections()
{
    QFETCH(QString, operation);
    m_grid->setFitWidths(false);
    m_grid->resize(300, 260); // narrow enough to scroll sideways
    GridHeader* header = m_grid->titleHeader();
    if (operation == u"resize")
        header->resizeSection(Name, 60);
    else if (operation == u"move")
        header->moveSection(header->visualIndex(Date), 1);
    else if (operation == u"hide")
        m_grid->setColumnVisible(u"Цена"_s, false);
    else if (operation == u"scroll")
        m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->maximum());
    else if (operation == u"sort")
        clickTitle(Price);
    else if (operation == u"filter to nothing")
        m_grid->setFilterText(u"Обозначение"_s, u"нет такой"_s);
    else
        m_grid->resize(700, 400);
    // Pending events are processed so the editors are laid out after the change before their
    // geometry is read.
    QCoreApplication::processEvents();

    // The filter editors begin right under the title viewport.
    const int top = header->viewport()->geometry().bottom() + 1;
    for (int field = 0; field < header->count(); ++field) {
        QLineEdit* editor = header->filterEditor(field);
        QVERIFY(editor);
        // A hidden section's editor is hidden, and a shown section's editor covers exactly that
        // section's horizontal span.
        QCOMPARE(editor->isVisible(), !header->isSectionHidden(field));
        if (!header->isSectionHidden(field))
            QCOMPARE(editor->geometry(), QRect(header->sectionViewportPosition(field), top,
                                               header->sectionSize(field), editor->height()));
    }
}

void tst_datagrid::upperTitleSpansAdjacentColumns_data()
{
    QTest::addColumn<bool>("dateBesidePrice");
    QTest::addColumn<bool>("hidePrice");
    QTest::addColumn<bool>("twoLevel");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("first"); // visual indices of the run
    QTest::addColumn<int>("last");
    // Screen order: Код (hidden), Обозначение, Цена, Утв, Дата.
    QTest::newRow("group of two") << false << false << true << int(Name) << 1 << 2;
    QTest::newRow("asked from the second member") << false << false << true << int(Price) << 1 << 2;
    // Утв has no "|" part, so its run is just itself.
    QTest::newRow("title without an upper part") << false << false << true << int(Approved) << 3 << 3;
    // The test gives Дата the upper title Оснастка too; once moved to visual index 3 beside Цена,
    // it extends the run to 1 to 3.
    QTest::newRow("moved member joins the group") << true << false << true << int(Name) << 1 << 3;
    // Hiding Цена in the middle does not split the run.
    QTest::newRow("hidden middle member keeps the group") << true << true << true << int(Date) << 1 << 3;
    // With two-level titles off, each title forms a run of its own.
    QTest::newRow("two-level titles off") << false << false << false << int(Name) << 1 << 1;
}

void tst_datagrid::upperTitleSpansAdjacentColumns()
{
    QFETCH(bool, dateBesidePrice);
    QFETCH(bool, hidePrice);
    QFETCH(bool, twoLevel);
    QFETCH(int, field);
    QFETCH(int, first);
    QFETCH(int, last);
    m_grid->gridModel()->setTitle(Date, u"Оснастка|Дата"_s);
    GridHeader* header = m_grid->titleHeader();
    if (dateBesidePrice)
        header->moveSection(header->visualIndex(Date), 3);
    if (hidePrice)
        m_grid->setColumnVisible(u"Цена"_s, false);
    m_grid->setMultiLineTitles(twoLevel);
    // upperRun returns the first and last visual index of the adjacent sections that share the
    // field's upper title.
    QCOMPARE(header->upperRun(field), qMakePair(first, last));
}

void tst_datagrid::titlesWrapAtBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widthOf"); // the room is the width of this text
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("lines"); // "~" at the end: elided to the room
    QTest::newRow("fits: one line as written")
        << u"Списано за  Период"_s << u"Списано за  Период"_s << 3 << QStringList{u"Списано за  Период"_s};
    QTest::newRow("lines filled greedily")
        << u"Списано за Период"_s << u"Списано за"_s << 3 << QStringList{u"Списано за"_s, u"Период"_s};
    // When the text wraps, a run of blanks counts as one break, and within a line it shows as one
    // blank.
    QTest::newRow("runs of blanks are one break")
        << u"Списано   за Период"_s << u"Списано за"_s << 3 << QStringList{u"Списано за"_s, u"Период"_s};
    QTest::newRow("three lines") << u"Сумма ФактОстаток и Заказано"_s << u"ФактОстаток"_s << 3
                                 << QStringList{u"Сумма"_s, u"ФактОстаток"_s, u"и Заказано"_s};
    // With maxLines 2, the last line takes all remaining words, elided to the room, and the wrap
    // is incomplete.
    QTest::newRow("last allowed line takes the rest")
        << u"Сумма ФактОстаток и Заказано"_s << u"ФактОстаток"_s << 2
        << QStringList{u"Сумма"_s, u"ФактОстаток и Заказано~"_s};
    // A word wider than the room gets a line of its own and is elided there.
    QTest::newRow("word wider than the room is elided on its own line")
        << u"Заказано всего"_s << u"Зака"_s << 3 << QStringList{u"Заказано~"_s, u"всего~"_s};
    QTest::newRow("one line: plain elision")
        << u"Списано за Период"_s << u"Списано за"_s << 1 << QStringList{u"Списано за Период~"_s};
    // Empty text yields one empty line and counts as complete.
    QTest::newRow("empty") << QString() << u"Период"_s << 3 << QStringList{QString()};
}

void tst_datagrid::titlesWrapAtBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, widthOf);
    QFETCH(int, maxLines);
    QFETCH(QStringList, lines);
    const QFontMetrics metrics(QApplication::font());
    // The room is the width of widthOf in the application font, so the cases hold whatever that
    // font is.
    const int room = metrics.horizontalAdvance(widthOf);
    bool complete = true;
    // Expected lines ending in "~" are elided here with the same metrics and room, and any elided
    // line means the wrap is incomplete.
    for (QString& line : lines) {
        if (!line.endsWith(u'~'))
            continue;
        line = metrics.elidedText(line.chopped(1), Qt::ElideRight, room);
        complete = false;
    }
    const titlewrap::Wrapped wrapped = titlewrap::wrap(metrics, text, room, maxLines);
    QCOMPARE(wrapped.lines, lines);
    QCOMPARE(wrapped.complete, complete);
}

void tst_datagrid::multiLineTitlesShowWholeTitlesAndKeepTheFilterRowBelow_data()
{
    QTest::addColumn<QString>("title");   // of the date column
    QTest::addColumn<QString>("widthOf"); // the date column is narrowed to fit this text
    QTest::addColumn<bool>("group");      // the "Оснастка|…" columns stay visible
    QTest::addColumn<bool>("multiLine");  // the grid's switch
    QTest::addColumn<QString>("change");  // what makes the title wrap
    QTest::addColumn<int>("lines");       // of the date title
    const QString date = u"Дата создания"_s;
    QTest::newRow("two words on two lines") << date << u"создания"_s << false << true << u"resize"_s << 2;
    QTest::newRow("four words on three lines")
        << u"Сумма ФактОстаток и Заказано"_s << u"ФактОстаток"_s << false << true << u"resize"_s << 3;
    QTest::newRow("lower part wraps under its upper")
        << u"Оснастка|Дата создания"_s << u"создания"_s << true << true << u"resize"_s << 2;
    QTest::newRow("fitted into a narrower grid") << date << u"создания"_s << false << true << u"grid"_s << 2;
    QTest::newRow("longer title for a narrow column")
        << date << u"создания"_s << false << true << u"retitle"_s << 2;
    // The sort marker uses part of the section, so a column just wide enough for the whole title
    // needs two lines once it is sorted.
    QTest::newRow("sort marker takes the room") << date << date << false << true << u"sort"_s << 2;
    // With the switch off, the title stays on one line and is not complete.
    QTest::newRow("switched off: one elided line")
        << date << u"создания"_s << false << false << u"resize"_s << 1;
}

void tst_datagrid::multiLineTitlesShowWholeTitlesAndKeepTheFilterRowBelow()
{
    QFETCH(QString, title);
    QFETCH(QString, widthOf);
    QFETCH(bool, group);
    QFETCH(bool, multiLine);
    QFETCH(QString, change);
    QFETCH(int, lines);
    GridHeader* header = m_grid->titleHeader();
    // The height of one title line is measured with multi-line titles off and serves as the base
    // for the expected heights.
    m_grid->setMultiLineTitles(false);
    QCoreApplication::processEvents();
    const int oneLine = header->viewport()->height();
    const int lineStep = header->fontMetrics().lineSpacing();

    // For "retitle", the short title is set first, and the long one only after the column is
    // narrowed.
    m_grid->gridModel()->setTitle(Date, change == u"retitle" ? u"Дата"_s : title);
    // Showing or hiding the two Оснастка columns decides whether an upper band is counted in the
    // expected height.
    m_grid->setColumnVisible(u"Обозначение"_s, group);
    m_grid->setColumnVisible(u"Цена"_s, group);
    m_grid->setMultiLineTitles(multiLine);
    const int narrow = header->fontMetrics().horizontalAdvance(widthOf) + 10; // margins and a bit
    if (change == u"grid") {
        // Fitted widths split the viewport 50:100 between "Утв" and the date.
        m_grid->setFitWidths(true);
        QCoreApplication::processEvents();
        const int frame = m_grid->width() - m_grid->viewport()->width();
        // The viewport becomes narrow × 1.5 and is split 50:100, so Дата gets about narrow; for
        // example, narrow 80 gives a viewport of 120 and 80 for Дата.
        m_grid->resize(frame + narrow * 3 / 2, m_grid->height());
    } else {
        m_grid->setFitWidths(false);
        header->resizeSection(Date, narrow);
    }
    QCoreApplication::processEvents();
    if (change == u"retitle")
        m_grid->gridModel()->setTitle(Date, title);
    else if (change == u"sort")
        clickTitle(Date);
    QCoreApplication::processEvents();
    // However it was narrowed, the section must end up within 2 pixels of narrow.
    QVERIFY(qAbs(header->sectionSize(Date) - narrow) <= 2);

    // Only the lower part of an "upper|lower" title wraps, and its lines joined with blanks must
    // give that part back whole.
    const QString lower = GridHeader::splitTitle(title).second;
    const titlewrap::Wrapped wrapped = header->titleLines(Date);
    QCOMPARE(wrapped.lines.size(), lines);
    QCOMPARE(wrapped.complete, multiLine);
    if (multiLine)
        QCOMPARE(wrapped.lines.join(u' '), lower);
    // The title row grows by a line spacing per extra line, under the upper band if there is one.
    const int upperBand = group && multiLine ? oneLine : 0;
    // Height = upper band + one line + one line spacing per extra line; for example, three lines
    // without a band add two line spacings.
    QCOMPARE(header->viewport()->height(), upperBand + oneLine + (lines - 1) * lineStep);
    const QPoint dateTitle(header->sectionViewportPosition(Date) + 4, header->viewport()->height() - 4);
    // A tip shows only while the title is cut short, which happens only with multi-line titles
    // off.
    QCOMPARE(toolTipAt(header->viewport(), dateTitle).isEmpty(), multiLine);

    // The filter row sits right under the taller titles, the rows right under the filter row.
    const int filterTop = header->viewport()->geometry().bottom() + 1;
    for (int field : {Approved, Date}) {
        QLineEdit* editor = header->filterEditor(field);
        QCOMPARE(editor->geometry(), QRect(header->sectionViewportPosition(field), filterTop,
                                           header->sectionSize(field), editor->sizeHint().height()));
    }
    // The header ends at the bottom of the filter row, and the data viewport starts just below the
    // header.
    QCOMPARE(header->height(), filterTop + header->filterEditor(Date)->height());
    QCOMPARE(m_grid->viewport()->geometry().top(), header->geometry().bottom() + 1);

    // Wide enough again: back to one line.
    if (change == u"grid")
        m_grid->resize(900, m_grid->height());
    else
        header->resizeSection(Date, 400);
    QCoreApplication::processEvents();
    QCOMPARE(header->titleLines(Date).lines.size(), 1);
    QCOMPARE(header->viewport()->height(), upperBand + oneLine);
}

void tst_datagrid::fittedColumnsKeepTheirTitleWordsWhole()
{
    GridHeader* header = m_grid->titleHeader();
    // The long title gives Дата a word wider than its weighted share of the width.
    m_grid->gridModel()->setTitle(Date, u"Сумма ФактОстаток и Заказано"_s);
    m_grid->setFitWidths(true);
    // By weight the date would get 100/380 of the width: too little for "ФактОстаток".
    const int word = header->fontMetrics().horizontalAdvance(u"ФактОстаток"_s);
    const int frame = m_grid->width() - m_grid->viewport()->width();
    // A viewport three words wide would give Дата 100/380 × 3, about 0.79 of a word.
    m_grid->resize(frame + word * 3, m_grid->height());
    QCoreApplication::processEvents();
    // The grid widens Дата past the word so no word is split, while the visible sections still
    // fill the viewport exactly.
    QVERIFY(header->sectionSize(Date) > word);
    QVERIFY(header->titleLines(Date).complete);
    int sum = 0;
    for (int field : {Name, Price, Approved, Date})
        sum += header->sectionSize(field);
    QCOMPARE(sum, m_grid->viewport()->width());
}

void tst_datagrid::checkBoxSitsInTheMiddleOfItsCell()
{
    m_dataset->setCurrentRow(4); // rows 0 (ticked) and 1 (not ticked) drawn plainly
    for (int row : {0, 1}) {
        const QRect cell = m_grid->visualRect(m_grid->model()->index(row, Approved));
        // The cell is grabbed on its own; the pixel at (1,1) is taken as the background, and the
        // outermost columns that differ from it bound the drawn box.
        const QImage image = m_grid->viewport()->grab(cell).toImage();
        const QRgb background = image.pixel(1, 1);
        int left = image.width();
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != background) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        QVERIFY(right >= 0);
        const int leftGap = left;
        const int rightGap = image.width() - 1 - right;
        // The blank margins on the two sides may differ by at most one pixel.
        QVERIFY2(qAbs(leftGap - rightGap) <= 1,
                 qPrintable(u"row %1: %2 px left, %3 px right"_s.arg(row).arg(leftGap).arg(rightGap)));
    }

    // Only a click on the box, where it is drawn, ticks it.
    m_grid->setReadOnly(false);
    const QRect cell = m_grid->visualRect(m_grid->model()->index(1, Approved));
    // A click near the cell's left edge, beside the box, only makes row 1 current and leaves the
    // value false.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3, cell.center().y()));
    QCOMPARE(m_dataset->currentRow(), 1);
    QCOMPARE(m_dataset->value(Approved), QVariant(false));
    // A click at the centre, where the box is drawn, ticks it.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_dataset->value(Approved), QVariant(true));
}

void tst_datagrid::cellPainterIsAskedOnlyForPaintedCells()
{
    // Ten thousand rows are far more than fit on screen, so any request for unseen rows would show
    // in the position.
    fixture::openNumbered(*m_dataset, 10000);
    int calls = 0;
    int highest = -1;
    // The painter receives the dataset position and the field of each cell being coloured.
    m_grid->setCellPainter([&](int position, int, CellColours& colours) {
        ++calls;
        highest = std::max(highest, position);
        colours.background = Qt::green;
    });
    m_grid->grab();
    QVERIFY(calls > 0);
    // Only rows on screen are asked for, so no position should reach 30 in a grid 260 high.
    QVERIFY2(highest < 30, qPrintable(QString::number(highest)));
}

void tst_datagrid::toolTipsShowOnlyTextThatDoesNotFit()
{
    m_grid->setFitWidths(false);
    GridHeader* header = m_grid->titleHeader();
    // A name column 30 wide cuts "Фреза А" short, so its tip holds the full text; the date cell
    // fits and gets no tip.
    header->resizeSection(Name, 30);
    const auto tipAt = toolTipAt;
    const QPoint narrowCell = m_grid->visualRect(m_grid->model()->index(0, Name)).center();
    QVERIFY(tipAt(m_grid->viewport(), narrowCell).contains(u"Фреза А"_s));
    const QPoint wideCell = m_grid->visualRect(m_grid->model()->index(0, Date)).center();
    QCOMPARE(tipAt(m_grid->viewport(), wideCell), QString());

    // Points near the bottom of the title viewport land on the lower title line.
    const QPoint lowerTitle(header->sectionViewportPosition(Name) + 10, header->viewport()->height() - 4);
    QVERIFY(tipAt(header->viewport(), lowerTitle).contains(u"Обозначение"_s));
    const QPoint shortTitle(header->sectionViewportPosition(Approved) + 10, header->viewport()->height() - 4);
    // Утв fits its title, so it shows no tip.
    QCOMPARE(tipAt(header->viewport(), shortTitle), QString());
}

void tst_datagrid::typingSearchesTheCurrentColumn()
{
    // On a read-only grid, typing moves the cursor in the current column to a row whose text
    // begins with the typed letters.
    m_grid->setIncrementalSearch(true);
    clickCell(0, Name);
    fixture::type(m_grid.get(), u"м"_s);
    QCOMPARE(m_dataset->currentRow(), 3); // "метчик"
    fixture::type(m_grid.get(), u"ы"_s);  // "мы…" matches nothing: the cursor stays
    QCOMPARE(m_dataset->currentRow(), 3);
    QCOMPARE(m_grid->viewport()->findChild<QLineEdit*>(), nullptr); // read-only: no editor opened
}

void tst_datagrid::picture()
{
    // Builds a busy grid state and saves it as an image for a person to inspect; the test checks
    // only that the save succeeds.
    fixture::openNumbered(*m_dataset, 40);
    m_grid->setColumns({{.field = u"Код"_s, .width = 40, .visible = false},
                        {.field = u"Обозначение"_s, .title = u"Оснастка|Обозначение"_s, .width = 150},
                        {.field = u"Цена"_s, .title = u"Оснастка|Цена"_s, .width = 70, .maxWidth = 90},
                        {.field = u"Утв"_s,
                         .title = u"Утверждена"_s,
                         .width = 60,
                         .background = ui::colorFromBgr(15925247)}});
    m_grid->setFitWidths(true);
    m_grid->setRecordNumbersVisible(true);
    m_grid->setMultiSelect(true);
    m_grid->resize(560, 330);
    m_grid->setFilterText(u"Обозначение"_s, u"1"_s);
    // Sorted by Утв, with Цена as a second key.
    clickTitle(Approved);
    clickTitle(Price, Qt::ControlModifier);
    // The painter colours low prices in the price column and approved rows elsewhere; a cell
    // matching neither keeps its colours.
    m_grid->setCellPainter([this](int position, int field, CellColours& colours) {
        const double price = m_dataset->valueAt(position, Price).toDouble();
        if (field == Price && price < 20)
            colours.background = ui::colorFromBgr(3092479);
        else if (m_dataset->valueAt(position, Approved).toBool())
            colours.background = ui::colorFromBgr(14024618);
    });
    // These positions are taken after the filter and sort, so they mark rows as they now appear on
    // screen.
    for (int position : {1, 3, 4})
        m_grid->setMarked(m_dataset->rowId(position), true);
    m_dataset->setCurrentRow(2);
    const QString path = testOutputPath(u"datagrid.png"_s);
    QVERIFY(m_grid->grab().save(path));
    qInfo("grid picture: %s", qPrintable(path));
}

QTEST_MAIN(tst_datagrid)
#include "tst_datagrid.moc"
