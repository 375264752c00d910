/*
 * Tests the equipment search window. Its two static builders are checked first: the catalogue
 * statement for a workshop and the filter text for the two boxes. Harness then starts the program
 * on an eight-item catalogue in a schema-only database and opens the window for a chosen request.
 * The tests check several things. Opening fetches the catalogue once and fills the manufacturer
 * box from the request. Searches, the grid's filter row and sorting all work on rows already
 * fetched. Keys move the focus between the two boxes. "Копировать" reads the request's current
 * items, then adds the current row or the marked rows. Refusals roll back, duplicates are asked
 * about, and the layout matches. Assertions on the statement log depend on Harness clearing it
 * after selecting the request.
 */
#include "app/app_fixture.h"
#include "common/columntexts.h"
#include "common/expectedmessages.h"
#include "common/testoutput.h"
#include "common/widgets.h"
#include "requests/requeststab.h"
#include "search/form_find_o.h"
#include "ui/datagrid.h"
#include "ui/recordnavigator.h"
#include "ui/uihelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The catalogue statement of a workshop, the name written as it stands between the quotes.
QString catalogueOf(const QString& quotedWorkshop)
{
    // The text, including its runs of blanks, must match the window's statement character for
    // character. The workshop is inserted as given, so callers double its apostrophes themselves.
    return u"SELECT TOP (100) PERCENT dbo.Таблица_Оснастка.Код_Оснастки, dbo.Таблица_Оснастка.Цех, "
           u"dbo.Таблица_Оснастка.Обозначение,                dbo.Таблица_Оснастка.Наименование, "
           u"dbo.Таблица_Оснастка.Примечания, dbo.View_Izg_max_date.Цех_Изг "
           u"FROM  dbo.Таблица_Оснастка LEFT OUTER JOIN                dbo.View_Izg_max_date "
           u"ON dbo.Таблица_Оснастка.Код_Оснастки = dbo.View_Izg_max_date.Код_Оснастки "
           u"GROUP BY dbo.Таблица_Оснастка.Код_Оснастки, dbo.Таблица_Оснастка.Цех, "
           u"dbo.Таблица_Оснастка.Обозначение, dbo.Таблица_Оснастка.Наименование,                "
           u"dbo.Таблица_Оснастка.Примечания, dbo.View_Izg_max_date.Цех_Изг "
           u"HAVING (dbo.Таблица_Оснастка.Цех = '"_s +
           quotedWorkshop + u"') ORDER BY dbo.Таблица_Оснастка.Обозначение"_s;
}

// What the request tab sends when it refreshes after lines were added to request 1 of the small
// catalogue: the list re-read (starting on its first row, request 3), the lines of request 1 read on
// the way back to it, again by the step, by the reopening and by the step once more.
QStringList refreshOfRequest1()
{
    // One statement for the lines of request 1, which appears four times in the refresh.
    const QString lines1 = u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =1) ORDER BY Ном_пп"_s;
    return {u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s,
            u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =3) ORDER BY Ном_пп"_s,
            lines1,
            lines1,
            lines1,
            lines1};
}

// What "Копировать" reads first: the items that request 1 holds now.
const QString itemsOfRequest1 = u"SELECT Код_Оснастки FROM dbo.View_Заявки_сп WHERE КодЗаявки = 1"_s;

// A small catalogue (a schema-only database):
//
//  code Обозначение            Цех      latest manufacturer
//   1   "Штамп 7101"           12       ИЦ (made by ЦМО before)
//   2   "Кондуктор 7102"       12       ЦМО
//   3   "Штамп 7103"           12       none
//   4   "Приспособление 7104"  12       ИЦ-2
//   5   "PRESS-7105"           12       ИЦ
//   6   "штамп-7106"           12       ЦМО
//   7   "Штамп 1401"           14       ИЦ
//   8   "Шаблон О'Хара-1"      О'Хара   Д'Артаньян
//
// Requests, none approved, no lines: 1 (№ 1, workshop 12, ИЦ), 2 (№ 2, workshop 12, ЦМО),
// 3 (№ 3, workshop О'Хара, Д'Артаньян). The list shows them as 3, 2, 1.
void fillCatalogue(TestDatabase& db)
{
    // Apostrophes inside SQL literals are doubled. Item 1 was made twice, and its latest maker is
    // ИЦ, dated 2023-05-01. Item 3 has no manufacturing row, so its Цех_Изг comes back empty.
    db.exec(uR"(
        INSERT INTO Таблица_Цеха (Код_Цеха, Цех) VALUES (1, '12'), (2, '14'), (3, 'О''Хара');
        INSERT INTO Таблица_Изг (Код_Цеха_Изг, Цех_Изг) VALUES (1, 'ИЦ'), (2, 'ЦМО'), (3, 'ИЦ-2'), (4, 'Д''Артаньян');
        INSERT INTO Таблица_Оснастка (Код_Оснастки, Код_Цеха, Цех, Обозначение, Наименование, Примечания)
        VALUES (1, 1, '12', 'Штамп 7101', 'Штамп вырубной', NULL),
               (2, 1, '12', 'Кондуктор 7102', 'Кондуктор сверлильный', 'к станку 2Н135'),
               (3, 1, '12', 'Штамп 7103', 'Штамп гибочный', NULL),
               (4, 1, '12', 'Приспособление 7104', 'Приспособление фрезерное', NULL),
               (5, 1, '12', 'PRESS-7105', 'Press form', 'импорт'),
               (6, 1, '12', 'штамп-7106', 'Штамп пробивной', NULL),
               (7, 2, '14', 'Штамп 1401', 'Штамп вытяжной', NULL),
               (8, 3, 'О''Хара', 'Шаблон О''Хара-1', 'Шаблон контрольный', NULL);
        INSERT INTO Изготовление_Оснастки (Код_Оснастки, Код_Цеха_Изг, ДатаИзготовления)
        VALUES (1, 2, '2022-01-10'), (1, 1, '2023-05-01'), (2, 2, '2023-02-01'), (4, 3, '2023-03-01'),
               (5, 1, '2023-04-01'), (6, 2, '2023-06-01'), (7, 1, '2023-07-01'), (8, 4, '2023-08-01');
        INSERT INTO Заявки_ИРК (КодЗаявки, Код_Цеха, КодИзготовителя, Год, НомерЗаявки, ДатаЗаявки)
        VALUES (1, 1, 1, 2024, 1, '2024-03-01'), (2, 1, 2, 2024, 2, '2024-03-02'), (3, 3, 4, 2024, 3, '2024-03-03');
    )"_s);
}

// The six designations of workshop 12, in the order the statement's ORDER BY Обозначение returns
// them: Latin before Cyrillic, and "Штамп" before "штамп".
const QString allOf12 = u"PRESS-7105,Кондуктор 7102,Приспособление 7104,Штамп 7101,Штамп 7103,штамп-7106"_s;

// The program with the small catalogue, signed in as an administrator, and the search window.
struct Harness
{
    // The catalogue is filled before the program starts. The window is built on the program's
    // connection and its request tab.
    Harness() : app(TestDatabase::Content::SchemaOnly)
    {
        fillCatalogue(app.db);
        app.start(AppFixture::admin());
        form = std::make_unique<TForm_find_o>(app.connection(), *app.gl->TabSheet_za());
    }

    // Makes a request current and opens the window for it; the log then holds only the opening.
    void open(qint64 request)
    {
        // Selecting the request comes before clearing the log, and showing the window comes after.
        // The log then holds only what the opening sends.
        app.selectRequest(request);
        app.clearLog();
        form->show();
    }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(form.get(), name); }
    DataGrid* grid() const { return child<DataGrid>(form.get(), "DBGridEh_find_o"); }
    void click(const char* name) const { child<QPushButton>(form.get(), name)->click(); }
    // Types into a box and presses Enter there.
    void type(const char* box, const QString& text) const
    {
        edit(box)->setText(text);
        QTest::keyClick(edit(box), Qt::Key_Return);
    }
    // Column position of a field in the window's dataset, used for sorting and for reading texts.
    int field(const QString& name) const { return form->ADODataSet_find_o.fieldIndex(name); }
    // The designations the grid shows, top to bottom.
    QString shown() const { return columnTexts(form->ADODataSet_find_o, field(u"Обозначение"_s)); }
    // Scans the fetched rows by position and returns the row id of the first one with this
    // designation. Marks and bookmarks work on row ids. An unknown designation aborts the test
    // rather than returning a bogus id.
    Dataset::RowId rowOf(const QString& designation) const
    {
        const Dataset& rows = form->ADODataSet_find_o;
        for (int position = 0; position < rows.recordCount(); ++position) {
            if (rows.textAt(position, field(u"Обозначение"_s)) == designation)
                return rows.rowId(position);
        }
        qFatal("no row %s", qPrintable(designation));
    }
    // Marks each named row in the grid. Marks are independent of the current row.
    void mark(const QStringList& designations) const
    {
        for (const QString& designation : designations)
            grid()->setMarked(rowOf(designation), true);
    }
    // Reads the request's saved lines straight from the database, ordered by Ном_пп, which is the
    // order they were added.
    QStringList linesOf(qint64 request)
    {
        return app.db.rows(
            u"SELECT Код_Оснастки FROM Заявки_ИРК_специф WHERE КодЗаявки = ? ORDER BY Ном_пп"_s, {request});
    }

    // app is declared before form, so form is destroyed first while the connection it uses still
    // exists.
    AppFixture app;
    std::unique_ptr<TForm_find_o> form;
};

} // namespace

using expected::notice;
using expected::repeatQuestion;

class tst_form_find_o : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogueStatementQuotesTheWorkshop_data();
    void catalogueStatementQuotesTheWorkshop();
    void filterTextIsBuiltPieceByPiece_data();
    void filterTextIsBuiltPieceByPiece();
    void firstOpeningShowsTheRequestsManufacturerOnly();
    void searchKeepsMatchingRows_data();
    void searchKeepsMatchingRows();
    void gridFilterRowAndSortWorkOnTheSearchResult();
    void apostrophesAreSearchedForAsTyped();
    void reopeningKeepsTheDesignationAndRenewsTheManufacturer();
    void onlyTheTextBoxesTakeTheFocusByKey();
    void copyAddsTheCurrentRowWhenNoneIsMarked();
    void copyAddsMarkedRowsInScreenOrder();
    void copySendsNothingWhenNoRowIsShown();
    void refusedRowAddsNoneAndKeepsTheMarks();
    void itemsAlreadyInTheRequestAreNamedBeforeCopying_data();
    void itemsAlreadyInTheRequestAreNamedBeforeCopying();
    void layoutAfterASearch();
};

void tst_form_find_o::catalogueStatementQuotesTheWorkshop_data()
{
    QTest::addColumn<QString>("workshop");
    QTest::addColumn<QString>("quoted");
    // A plain name passes through unchanged, an apostrophe is doubled and an empty workshop stays
    // empty.
    QTest::newRow("plain") << u"12"_s << u"12"_s;
    QTest::newRow("apostrophe_doubled") << u"О'Хара"_s << u"О''Хара"_s;
    QTest::newRow("empty") << QString() << QString();
}

void tst_form_find_o::catalogueStatementQuotesTheWorkshop()
{
    QFETCH(QString, workshop);
    QFETCH(QString, quoted);
    QCOMPARE(TForm_find_o::catalogueStatement(workshop), catalogueOf(quoted));
}

void tst_form_find_o::filterTextIsBuiltPieceByPiece_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("filter");
    QTest::newRow("both_empty") << QString() << QString() << QString();
    // Only the designation gives a trailing blank, and only the manufacturer gives a leading one.
    // Both are joined by "  and  ", with two blanks on each side.
    QTest::newRow("designation_only") << u"7101"_s << QString() << u"(Обозначение LIKE '%7101%') "_s;
    QTest::newRow("manufacturer_only") << QString() << u"ИЦ"_s << u" (Цех_Изг LIKE '%ИЦ%')"_s;
    QTest::newRow("both") << u"Штамп"_s << u"ИЦ"_s
                          << u"(Обозначение LIKE '%Штамп%')  and  (Цех_Изг LIKE '%ИЦ%')"_s;
    // Each star becomes a percent sign. For example, "Шт*01*" gives '%Шт%01%%', and "*" alone
    // gives '%%%'.
    QTest::newRow("stars_become_percents")
        << u"Шт*01*"_s << u"*"_s << u"(Обозначение LIKE '%Шт%01%%')  and  (Цех_Изг LIKE '%%%')"_s;
    QTest::newRow("apostrophes_doubled")
        << u"О'Хара"_s << u"Д'Арт"_s << u"(Обозначение LIKE '%О''Хара%')  and  (Цех_Изг LIKE '%Д''Арт%')"_s;
    // A single blank counts as text to search for, not as an empty box.
    QTest::newRow("blank_is_text") << u" "_s << QString() << u"(Обозначение LIKE '% %') "_s;
}

void tst_form_find_o::filterTextIsBuiltPieceByPiece()
{
    QFETCH(QString, designation);
    QFETCH(QString, manufacturer);
    QFETCH(QString, filter);
    QCOMPARE(TForm_find_o::searchFilterText(designation, manufacturer), filter);
}

void tst_form_find_o::firstOpeningShowsTheRequestsManufacturerOnly()
{
    Harness h;
    h.open(1);

    // The statement for request 1's workshop, "12", is the only one sent.
    QCOMPARE(h.app.log(), QStringList{catalogueOf(u"12"_s)});
    QCOMPARE(h.edit("Edit1")->text(), QString());
    // The manufacturer box starts with request 1's manufacturer, ИЦ, and the designation box is
    // empty and focused.
    QCOMPARE(h.edit("Edit2")->text(), u"ИЦ"_s);
    QCOMPARE(h.form->focusWidget(), h.edit("Edit1"));
    // "Штамп 7101" was last made by ИЦ; workshop 14's "Штамп 1401" is made by ИЦ too, but belongs to
    // another workshop.
    QCOMPARE(h.shown(), u"PRESS-7105,Приспособление 7104,Штамп 7101"_s);

    // Clears the manufacturer box and searches again over the rows already fetched.
    h.click("BitBtn3");

    QCOMPARE(h.edit("Edit2")->text(), QString());
    QCOMPARE(h.shown(), allOf12);    // "Штамп 7103" has no manufacturer at all
    QCOMPARE(h.app.log().size(), 1); // the search fetches nothing
    QVERIFY(h.app.messages.shown().isEmpty());
}

void tst_form_find_o::searchKeepsMatchingRows_data()
{
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QByteArray>("enterIn");
    QTest::addColumn<QString>("shown");
    // Rows name the box where Enter is pressed. Each expected result is drawn only from workshop
    // 12's six items.
    QTest::newRow("designation_contains") << u"7101"_s << QString() << "Edit1"_ba << u"Штамп 7101"_s;
    QTest::newRow("star_inside_is_any_run") << u"Шт*3"_s << QString() << "Edit1"_ba << u"Штамп 7103"_s;
    QTest::newRow("percent_inside_is_any_run") << u"ш%6"_s << QString() << "Edit1"_ba << u"штамп-7106"_s;
    QTest::newRow("cyrillic_case_ignored")
        << u"ШТАМП"_s << QString() << "Edit1"_ba << u"Штамп 7101,Штамп 7103,штамп-7106"_s;
    QTest::newRow("latin_case_ignored") << u"press"_s << QString() << "Edit1"_ba << u"PRESS-7105"_s;
    QTest::newRow("both_boxes_must_match") << u"штамп"_s << u"цмо"_s << "Edit2"_ba << u"штамп-7106"_s;
    QTest::newRow("manufacturer_contains")
        << QString() << u"иц"_s << "Edit2"_ba << u"PRESS-7105,Приспособление 7104,Штамп 7101"_s;
    // "%" matches any manufacturer but not a missing one, so "Штамп 7103" drops out.
    QTest::newRow("no_manufacturer_never_matches")
        << QString() << u"%"_s << "Edit2"_ba
        << u"PRESS-7105,Кондуктор 7102,Приспособление 7104,Штамп 7101,штамп-7106"_s;
    // With both boxes empty, the condition is empty and every fetched row stays.
    QTest::newRow("both_empty_keep_every_row") << QString() << QString() << "Edit1"_ba << allOf12;
    QTest::newRow("nothing_found") << u"9999"_s << QString() << "Edit1"_ba << QString();
}

// Enter in either box runs the search on the fetched rows; the window stays open.
void tst_form_find_o::searchKeepsMatchingRows()
{
    QFETCH(QString, designation);
    QFETCH(QString, manufacturer);
    QFETCH(QByteArray, enterIn);
    QFETCH(QString, shown);
    Harness h;
    h.open(1);
    h.edit("Edit1")->setText(designation);
    h.edit("Edit2")->setText(manufacturer);

    QTest::keyClick(h.edit(enterIn.constData()), Qt::Key_Return);

    QCOMPARE(h.shown(), shown);
    QVERIFY(h.form->isVisible());
    // Searching runs on the fetched rows, so no further statement follows the opening's fetch.
    QCOMPARE(h.app.log().size(), 1); // only the opening's fetch
}

void tst_form_find_o::gridFilterRowAndSortWorkOnTheSearchResult()
{
    Harness h;
    h.open(1);
    h.click("BitBtn3");
    h.type("Edit1", u"штамп"_s);
    // Rows with no manufacturer come first, then ИЦ, then ЦМО.
    h.grid()->sortByTitle(h.field(u"Цех_Изг"_s), false);
    QCOMPARE(h.shown(), u"Штамп 7103,Штамп 7101,штамп-7106"_s); // no manufacturer first

    // The filter-row condition "ц" on Цех_Изг removes "Штамп 7103", which has no manufacturer.
    h.grid()->setFilterText(u"Цех_Изг"_s, u"ц"_s);
    QCOMPARE(h.shown(), u"Штамп 7101,штамп-7106"_s);

    // A new search keeps the filter row's condition and the sort.
    h.click("BitBtn1");
    // The designation condition is gone and the manufacturer box is still empty. Only the filter
    // row's "ц" and the sort by Цех_Изг still apply: ИЦ items first, then ИЦ-2, then ЦМО.
    QCOMPARE(h.shown(), u"PRESS-7105,Штамп 7101,Приспособление 7104,Кондуктор 7102,штамп-7106"_s);
}

// A workshop, a manufacturer and typed text with an apostrophe reach the database and the filter
// intact.
void tst_form_find_o::apostrophesAreSearchedForAsTyped()
{
    Harness h;
    // Request 3's workshop, О'Хара, reaches the statement with its apostrophe doubled, and no
    // error is shown.
    h.open(3);

    QCOMPARE(h.app.log(), QStringList{catalogueOf(u"О''Хара"_s)});
    QVERIFY(h.app.messages.shown().isEmpty());
    QCOMPARE(h.edit("Edit2")->text(), u"Д'Артаньян"_s);
    QCOMPARE(h.shown(), u"Шаблон О'Хара-1"_s);

    h.type("Edit1", u"О'Хара"_s);
    QCOMPARE(h.shown(), u"Шаблон О'Хара-1"_s);
    // Text that matches nothing leaves an empty grid without any message.
    h.type("Edit1", u"О'Х'"_s);
    QCOMPARE(h.shown(), QString());
    QVERIFY(h.app.messages.shown().isEmpty());
}

void tst_form_find_o::reopeningKeepsTheDesignationAndRenewsTheManufacturer()
{
    Harness h;
    h.open(1);
    h.type("Edit1", u"штамп"_s);
    h.form->reject();

    // Reopening for request 2 fetches workshop 12 once more. It keeps "штамп" in Edit1 and
    // replaces the manufacturer with ЦМО, which leaves only "штамп-7106".
    h.open(2);

    QCOMPARE(h.app.log(), QStringList{catalogueOf(u"12"_s)});
    QCOMPARE(h.edit("Edit1")->text(), u"штамп"_s);
    QCOMPARE(h.edit("Edit2")->text(), u"ЦМО"_s);
    QCOMPARE(h.shown(), u"штамп-7106"_s);
    QCOMPARE(h.form->focusWidget(), h.edit("Edit1"));
}

void tst_form_find_o::onlyTheTextBoxesTakeTheFocusByKey()
{
    Harness h;
    h.open(1);
    h.click("BitBtn3");
    h.form->activateWindow();
    // The focus widget is only meaningful once the window is active, so the test waits for that.
    QVERIFY(QTest::qWaitForWindowActive(h.form.get()));
    QLineEdit* edit1 = h.edit("Edit1");
    QLineEdit* edit2 = h.edit("Edit2");
    QCOMPARE(QApplication::focusWidget(), edit1);

    // Down and Up act on the key's release and move between the two boxes. Tab and Backtab cycle
    // between just these two boxes.
    QTest::keyRelease(edit1, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), edit2);
    QTest::keyRelease(edit2, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), edit1);
    QTest::keyClick(edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit2);
    QTest::keyClick(edit2, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit1);
    QTest::keyClick(edit1, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), edit2);

    // In the grid the press moves the row, and the release then takes the focus to a text box.
    DataGrid* grid = h.grid();
    grid->setFocus();
    // In the grid the press moves the record from 1 to 2 while the grid keeps the focus. The
    // release of Down then sends the focus to Edit1, and the release of Up sends it to Edit2.
    QTest::keyPress(grid, Qt::Key_Down);
    QCOMPARE(h.form->ADODataSet_find_o.recNo(), 2);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyRelease(grid, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), edit1);

    grid->setFocus();
    QTest::keyPress(grid, Qt::Key_Up);
    QCOMPARE(h.form->ADODataSet_find_o.recNo(), 1);
    QTest::keyRelease(grid, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), edit2);
    QVERIFY(h.form->isVisible());
}

void tst_form_find_o::copyAddsTheCurrentRowWhenNoneIsMarked()
{
    Harness h;
    h.open(1);
    // Makes "Штамп 7101" (code 1) the current row, with no row marked.
    QVERIFY(h.form->ADODataSet_find_o.gotoBookmark(h.rowOf(u"Штамп 7101"_s)));
    h.app.clearLog();

    h.click("BitBtn2");

    // A single row is sent without a transaction: the items read, one call for request 1 and item
    // 1, then the request tab's refresh.
    QCOMPARE(h.app.log(), QStringList({itemsOfRequest1, u"exec add_Заявка_Поз 1,1"_s}) + refreshOfRequest1());
    QCOMPARE(h.app.messages.shown(), QList<Message>{notice(u"Оснастка добавлена!"_s, u"Предупреждение"_s)});
    QCOMPARE(h.linesOf(1), QStringList{u"1"_s});
    QCOMPARE(h.app.currentCode(), qint64(1));
    QCOMPARE(h.app.gl->TabSheet_za()->ADODataSet_za_sp.recordCount(), 1);
    QVERIFY(h.form->isVisible());
}

void tst_form_find_o::copyAddsMarkedRowsInScreenOrder()
{
    Harness h;
    h.open(1);
    h.click("BitBtn3");
    h.grid()->sortByTitle(h.field(u"Цех_Изг"_s), false);
    QCOMPARE(h.shown(), u"Штамп 7103,PRESS-7105,Штамп 7101,Приспособление 7104,Кондуктор 7102,штамп-7106"_s);
    // Rows are marked in an arbitrary order but sent in screen order: 7101 (1), 7104 (4), 7102
    // (2). The batch is inside a transaction.
    h.mark({u"Кондуктор 7102"_s, u"Штамп 7101"_s, u"Приспособление 7104"_s});
    // The current row is not marked, so it is not added.
    QVERIFY(h.form->ADODataSet_find_o.gotoBookmark(h.rowOf(u"штамп-7106"_s)));
    h.app.clearLog();

    h.click("BitBtn2");

    QCOMPARE(h.app.log(),
             QStringList({itemsOfRequest1, u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 1,1"_s,
                          u"exec add_Заявка_Поз 1,4"_s, u"exec add_Заявка_Поз 1,2"_s, u"COMMIT"_s}) +
                 refreshOfRequest1());
    QCOMPARE(h.app.messages.shown(), QList<Message>{notice(u"Оснастка добавлена!"_s, u"Предупреждение"_s)});
    QCOMPARE(h.linesOf(1), (QStringList{u"1"_s, u"4"_s, u"2"_s}));
    QCOMPARE(h.grid()->markedCount(), 0);
    // After the batch, the current row is the last one sent, and every mark has been cleared.
    QCOMPARE(h.form->ADODataSet_find_o.text(u"Обозначение"_s), u"Кондуктор 7102"_s); // the last one sent
    QCOMPARE(h.app.gl->TabSheet_za()->ADODataSet_za_sp.recordCount(), 3);
    QVERIFY(h.form->isVisible());
}

void tst_form_find_o::copySendsNothingWhenNoRowIsShown()
{
    Harness h;
    h.open(1);
    // The marked row is no longer shown after the search for "9999". Nothing at all is sent, not
    // even the read of the request's items.
    h.mark({u"Штамп 7101"_s});
    h.type("Edit1", u"9999"_s);
    h.app.clearLog();

    h.click("BitBtn2");

    QCOMPARE(h.app.log(), QStringList());
    QVERIFY(h.app.messages.shown().isEmpty());
    QCOMPARE(h.linesOf(1), QStringList());
}

// A refusal in the middle of a marked addition undoes the rows sent before it; trying again once the
// database accepts them adds each row once.
void tst_form_find_o::refusedRowAddsNoneAndKeepsTheMarks()
{
    Harness h;
    // SQLite trigger that makes the insertion of item 4 fail with the given text.
    h.app.db.exec(
        u"CREATE TRIGGER refuse_item_4 BEFORE INSERT ON Заявки_ИРК_специф WHEN NEW.Код_Оснастки = 4 "
        "BEGIN SELECT RAISE(ABORT, 'Приспособление 7104 списано'); END"_s);
    h.open(1);
    h.click("BitBtn3");
    h.mark({u"Штамп 7101"_s, u"Кондуктор 7102"_s, u"Приспособление 7104"_s});
    h.app.clearLog();

    h.click("BitBtn2");

    // In screen order the marked rows are 7102 (2), 7104 (4) and 7101 (1). Item 4 fails, so item 1
    // is never sent and item 2 is rolled back.
    QCOMPARE(h.app.log(), (QStringList{itemsOfRequest1, u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 1,2"_s,
                                       u"exec add_Заявка_Поз 1,4"_s, u"ROLLBACK"_s}));
    QCOMPARE(h.app.messages.shown().size(), 1);
    const Message error = h.app.messages.shown().constFirst();
    QCOMPARE(error.icon, QMessageBox::Critical);
    QVERIFY2(error.text.contains(u"Приспособление 7104 списано"_s), qPrintable(error.text));
    QCOMPARE(h.linesOf(1), QStringList());
    // After the refusal the marks stay, so the same batch can be sent again as it is.
    QCOMPARE(h.grid()->markedCount(), 3);

    h.app.db.exec(u"DROP TRIGGER refuse_item_4"_s);
    h.app.messages.clear();
    h.click("BitBtn2");

    // The retry adds each item once, in screen order, and clears the marks.
    QCOMPARE(h.linesOf(1), (QStringList{u"2"_s, u"4"_s, u"1"_s}));
    QCOMPARE(h.app.messages.texts(), QStringList{u"Оснастка добавлена!"_s});
    QCOMPARE(h.grid()->markedCount(), 0);
}

void tst_form_find_o::itemsAlreadyInTheRequestAreNamedBeforeCopying_data()
{
    // An empty list means no marks, so the copy falls back to the current row, "Кондуктор 7102".
    QTest::addColumn<QStringList>("marked"); // none: the current row, "Кондуктор 7102"
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("marksLeft");
    const QString repeatedOne = u"Уже есть в заявке №1: Штамп 7101\nДобавить её ещё раз?"_s;
    const QString added = u"Оснастка добавлена!"_s;
    const QStringList marked{u"Штамп 7101"_s, u"Штамп 7103"_s};
    // Neither 7103 nor 7104 is in the request, so no question is asked. They are sent in screen
    // order: 7104 (4) before 7103 (3).
    QTest::newRow("none there: as before")
        << QStringList{u"Штамп 7103"_s, u"Приспособление 7104"_s} << QMessageBox::NoButton
        << QStringList{added}
        << QStringList{u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 1,4"_s, u"exec add_Заявка_Поз 1,3"_s,
                       u"COMMIT"_s}
        << 0;
    QTest::newRow("marked, add again") << marked << QMessageBox::Yes << QStringList{repeatedOne, added}
                                       << QStringList{u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 1,1"_s,
                                                      u"exec add_Заявка_Поз 1,3"_s, u"COMMIT"_s}
                                       << 0;
    // "No" skips only the repeated item. Item 3 is still sent.
    QTest::newRow("marked, skip") << marked << QMessageBox::No << QStringList{repeatedOne, added}
                                  << QStringList{u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 1,3"_s,
                                                 u"COMMIT"_s}
                                  << 0;
    // "Cancel" sends nothing and keeps both marks.
    QTest::newRow("marked, cancel") << marked << QMessageBox::Cancel << QStringList{repeatedOne}
                                    << QStringList() << 2;
    QTest::newRow("current row, add again")
        << QStringList() << QMessageBox::Yes
        << QStringList{u"Уже есть в заявке №1: Кондуктор 7102\nДобавить её ещё раз?"_s, added}
        << QStringList{u"exec add_Заявка_Поз 1,2"_s} << 0;
    // Skipping the only item leaves nothing to send, so a different notice replaces "Оснастка
    // добавлена!".
    QTest::newRow("current row, skip")
        << QStringList() << QMessageBox::No
        << QStringList{u"Уже есть в заявке №1: Кондуктор 7102\nДобавить её ещё раз?"_s,
                       u"Ничего не добавлено: вся выбранная оснастка уже есть в заявке №1."_s}
        << QStringList() << 0;
}

// Request 1 holds "Штамп 7101" and "Кондуктор 7102"; its lines are read anew before anything is sent.
void tst_form_find_o::itemsAlreadyInTheRequestAreNamedBeforeCopying()
{
    QFETCH(QStringList, marked);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, calls);
    QFETCH(int, marksLeft);
    Harness h;
    // Gives request 1 items 1 and 2 as its lines before the window opens.
    h.app.db.exec(u"INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Ном_пп, КолЗаказ, Зак_ИРК) "
                  "VALUES (1, 1, 1, 1, 0), (1, 2, 2, 1, 0)"_s);
    h.open(1);
    h.click("BitBtn3");
    h.mark(marked);
    QVERIFY(h.form->ADODataSet_find_o.gotoBookmark(h.rowOf(u"Кондуктор 7102"_s)));
    h.app.clearLog();
    // The queued answer is the reply to the repeat question. For the row with no repeats it is
    // never used.
    h.app.messages.enqueueAnswer(answer);

    h.click("BitBtn2");

    QCOMPARE(h.app.messages.texts(), shown);
    if (shown.constFirst().startsWith(u"Уже есть"_s))
        QCOMPARE(h.app.messages.shown().constFirst(), repeatQuestion(shown.constFirst()));
    // Reading the request's current items always comes first, whatever the answer.
    QCOMPARE(h.app.log().value(0), itemsOfRequest1);
    QCOMPARE(h.app.log().mid(1, calls.size()), calls);
    QCOMPARE(h.grid()->markedCount(), marksLeft);
    // The request tab is refreshed only when something was sent.
    QCOMPARE(h.app.log().size() > 1 + calls.size(), !calls.isEmpty());
}

// The window as the user meets it after a search, saved for a person to look at.
void tst_form_find_o::layoutAfterASearch()
{
    Harness h;
    h.open(1);
    h.click("BitBtn3");
    h.type("Edit1", u"шт"_s);
    h.mark({u"Штамп 7103"_s});
    // Lets pending layout and paint events run before sizes are read.
    QCoreApplication::processEvents();

    QCOMPARE(h.form->windowTitle(), u"Поиск оснастки"_s);
    QCOMPARE(h.form->size(), QSize(ui::px(952), ui::px(575)));
    QCOMPARE(child<QWidget>(h.form.get(), "Panel2")->height(), ui::px(81));
    QCOMPARE(child<QWidget>(h.form.get(), "Panel1")->height(), ui::px(41));
    QCOMPARE(child<QLabel>(h.form.get(), "Label3")->text(), u"Обозначение"_s);
    QCOMPARE(child<QLabel>(h.form.get(), "Label1")->text(), u"Изготовитель"_s);
    QCOMPARE(child<QPushButton>(h.form.get(), "BitBtn1")->text(), u"*"_s);
    QCOMPARE(child<QPushButton>(h.form.get(), "BitBtn3")->text(), u"*"_s);
    QCOMPARE(child<QPushButton>(h.form.get(), "BitBtn_find")->text(), u"Найти"_s);
    QCOMPARE(child<QPushButton>(h.form.get(), "BitBtn2")->text(), u"Копировать"_s);
    // None of the buttons is auto-default, so pressing Enter in a text box runs the search instead
    // of pressing a button.
    for (const char* name : {"BitBtn1", "BitBtn3", "BitBtn_find", "BitBtn2"})
        QVERIFY2(!child<QPushButton>(h.form.get(), name)->autoDefault(), name);

    QHeaderView* titles = h.grid()->horizontalHeader();
    QStringList shownTitles;
    // Walks the columns in the order they appear on screen, mapping each to its model column and
    // skipping hidden ones.
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int logical = titles->logicalIndex(visual);
        if (!titles->isSectionHidden(logical))
            shownTitles.append(h.grid()->model()->headerData(logical, Qt::Horizontal).toString());
    }
    QCOMPARE(shownTitles,
             (QStringList{u"Цех"_s, u"Обозначение"_s, u"Наименование"_s, u"Примечания"_s, u"Цех_Изг"_s}));

    auto* navigator = child<RecordNavigator>(h.form.get(), "cxDBNavigator4");
    QStringList hints;
    // Only the navigator's visible buttons are counted. It must show exactly the four moves, and
    // it must lie left of "Копировать".
    for (QToolButton* button : navigator->findChildren<QToolButton*>()) {
        if (button->isVisible())
            hints.append(button->toolTip());
    }
    QCOMPARE(hints, (QStringList{u"Первая запись"_s, u"Предыдущая запись"_s, u"Следующая запись"_s,
                                 u"Последняя запись"_s}));
    QVERIFY(navigator->geometry().right() < child<QPushButton>(h.form.get(), "BitBtn2")->geometry().left());

    const QString path = testOutputPath(u"form_find_o.png"_s);
    QVERIFY(h.form->grab().save(path));
    qInfo("picture: %s", qPrintable(path));
}

QTEST_MAIN(tst_form_find_o)
#include "tst_form_find_o.moc"
