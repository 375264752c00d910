/*
 * Tests the command behind BitBtn_add_za, which adds the rows marked in the shortage grid to the
 * current request. Most tests use shortagefixture's Harness. Its h.requests records the
 * request-side calls the command makes, h.sent() lists each statement sent, and h.db holds the
 * data those statements change. The last test goes through the full main window instead. Together
 * the tests pin down the command's order: approval check, nothing-marked notice, confirmation
 * naming the request, then a question about items the request already holds. After that comes one
 * transaction of add_Заявка_Поз calls in screen order, with refresh calls only after success.
 */
#include "shortage_fixture.h"

#include "app_fixture.h"
#include "common/expectedmessages.h"
#include "common/widgets.h"
#include "requests/requeststab.h"
#include "shortage/addtorequest.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using shortagefixture::Harness;
using shortagefixture::user;

// Lets QList<Message> serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(QList<Message>)

namespace {

// The request's particulars as the question names them: request 2 of the small plant.
const QString questionForRequest2 =
    u"Добавить выбранную оснастку в заявку №2 Цеха 12 от 01.03.2024 Изготовитель ИЦ?"_s;

// What the command sent, without the fake request tab's re-reading.
QStringList commands(Harness& h)
{
    // Drops every statement starting with "select" in any case. This also removes the upper-case
    // SELECT the command sends to read the request's lines, so the data-driven test checks that
    // one through h.sent() directly.
    QStringList result = h.sent();
    result.removeIf([](const QString& text) { return text.startsWith(u"select"_s, Qt::CaseInsensitive); });
    return result;
}

QStringList linesOfRequest2(Harness& h)
{
    // Item codes of request 2's lines as strings in Ном_пп order, for example {"6", "5", "2"}.
    return h.db.rows(u"SELECT Код_Оснастки FROM Заявки_ИРК_специф WHERE КодЗаявки = 2 ORDER BY Ном_пп"_s);
}

// A loaded list with rows marked, the log cleared.
void loadAndMark(Harness& h, const QStringList& designations)
{
    // The list must be loaded before rowIdOf can find rows to mark. The log is cleared last so the
    // load's statements are not counted.
    h.load();
    for (const QString& designation : designations)
        child<DataGrid>(&h.tab, "DBGridEh_def")->setMarked(h.rowIdOf(designation), true);
    h.clearLog();
}

} // namespace

using expected::notice;
using expected::question;
using expected::repeatQuestion;

class tst_shortageadd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void approvedRequestIsRefusedBeforeAnythingElse();
    void nothingMarkedIsReported();
    void answerNoKeepsEverything();
    void emptyRequestListStopsWithoutAWord();
    void marksBecomeLinesInScreenOrder();
    void refusedRowAddsNothing();
    void itemsAlreadyInTheRequestAreNamedBeforeAnythingIsSent_data();
    void itemsAlreadyInTheRequestAreNamedBeforeAnythingIsSent();
    void mainWindowShowsTheAddedLinesOnTheRequestTab();
};

void tst_shortageadd::approvedRequestIsRefusedBeforeAnythingElse()
{
    // Nothing is marked here, yet the approval warning is the only message. This shows the
    // approval check comes before the check for marks, and prov_utv is the only request-side call.
    Harness h(user(false, true, false, 0));
    h.load();
    h.requests.locateRequest(1); // approved
    // Clearing the recorded calls after locateRequest leaves only the ones the button makes.
    h.requests.calls.clear();
    h.clearLog();

    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();

    QCOMPARE(h.messages.shown(),
             QList<Message>{notice(shortagefixture::approvalWarning(), u"Предупреждение"_s)});
    QCOMPARE(h.requests.calls, QStringList{u"prov_utv"_s});
    QCOMPARE(h.sent(), QStringList());
}

void tst_shortageadd::nothingMarkedIsReported()
{
    // With no marks the notice appears, no question is asked and nothing is sent.
    Harness h(user(true, false, false, 1));
    loadAndMark(h, {});

    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();

    QCOMPARE(h.messages.shown(), QList<Message>{notice(u"Ничего не выбрано!"_s, u"Предупреждение"_s)});
    QCOMPARE(h.sent(), QStringList());
}

void tst_shortageadd::answerNoKeepsEverything()
{
    Harness h(user(true, false, false, 1));
    loadAndMark(h, {u"А-1"_s, u"А-2"_s});
    h.requests.calls.clear();
    // A single No is queued for the confirmation; marks and request 2 must stay as they were.
    h.messages.enqueueAnswer(QMessageBox::No);

    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();

    QCOMPARE(h.messages.shown(), QList<Message>{question(questionForRequest2)});
    QCOMPARE(h.sent(), QStringList());
    QCOMPARE(h.requests.calls, QStringList{u"prov_utv"_s});
    QCOMPARE(child<DataGrid>(&h.tab, "DBGridEh_def")->markedCount(), 2);
    QCOMPARE(linesOfRequest2(h), QStringList());
}

void tst_shortageadd::emptyRequestListStopsWithoutAWord()
{
    Harness h(user(false, false, true, 1));
    loadAndMark(h, {u"А-1"_s});
    // Reopening the request list with WHERE (Код_Цеха =0) leaves it empty here, so the question's
    // particulars come out blank. Even after Yes nothing is sent and the mark stays.
    h.requests.requestList().close();
    h.requests.requestList().setCommandText(u"select * FROM  dbo.View_Заявки WHERE (Код_Цеха =0)"_s);
    h.requests.requestList().open();
    h.clearLog();
    h.messages.enqueueAnswer(QMessageBox::Yes);

    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();

    QCOMPARE(h.messages.shown(),
             QList<Message>{question(u"Добавить выбранную оснастку в заявку № Цеха  от  Изготовитель ?"_s)});
    QCOMPARE(h.sent(), QStringList());
    QCOMPARE(child<DataGrid>(&h.tab, "DBGridEh_def")->markedCount(), 1);
}

void tst_shortageadd::marksBecomeLinesInScreenOrder()
{
    Harness h(user(false, true, false, 0));
    h.load();
    const int designation = h.tab.MemTableEh_Def.fieldIndex(u"Обозначение"_s);
    child<DataGrid>(&h.tab, "DBGridEh_def")->sortByTitle(designation, false);
    child<DataGrid>(&h.tab, "DBGridEh_def")->sortByTitle(designation, false); // descending: Б-1 first
    // Marked in another order than they stand; Б-1 belongs to another workshop and manufacturer.
    for (const QString& row : {u"А-2"_s, u"Б-1"_s, u"А-5"_s})
        child<DataGrid>(&h.tab, "DBGridEh_def")->setMarked(h.rowIdOf(row), true);
    h.requests.calls.clear();
    h.clearLog();
    // setDefaultAnswer answers every question with Yes, whereas enqueueAnswer covers only one.
    h.messages.setDefaultAnswer(QMessageBox::Yes);

    // The rows were marked as А-2, Б-1, А-5, but the grid shows them as Б-1, А-5, А-2. The calls
    // therefore carry item codes 6, 5, 2 in that screen order.
    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();

    QCOMPARE(h.messages.shown(),
             (QList<Message>{question(questionForRequest2), notice(u"Заявка обновлена!"_s, {})}));
    QCOMPARE(commands(h),
             (QStringList{u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 2,6"_s, u"exec add_Заявка_Поз 2,5"_s,
                          u"exec add_Заявка_Поз 2,2"_s, u"COMMIT"_s}));
    QCOMPARE(linesOfRequest2(h), (QStringList{u"6"_s, u"5"_s, u"2"_s}));
    QCOMPARE(child<DataGrid>(&h.tab, "DBGridEh_def")->markedCount(), 0);
    QCOMPARE(h.tab.MemTableEh_Def.text(u"Обозначение"_s), u"А-2"_s); // the last row sent
    // After a successful add, the request side gets these calls in exactly this order, ending on
    // request 2 with its tab shown.
    QCOMPARE(h.requests.calls,
             (QStringList{u"prov_utv"_s, u"ToolButton3Click"_s, u"reopenLines"_s,
                          u"MemTableEh_zaAfterScroll"_s, u"locateRequest 2"_s, u"showRequestTab"_s}));
    QCOMPARE(h.requests.requestList().value(u"КодЗаявки"_s).toLongLong(), 2);
    QCOMPARE(h.requests.lines().recordCount(), 3);
    // The list is not read again: the ordered quantities stay as loaded.
    QVERIFY(h.tab.MemTableEh_Def.isOpen());
    QCOMPARE(h.tab.MemTableEh_Def.recordCount(), 6);
}

void tst_shortageadd::refusedRowAddsNothing()
{
    Harness h(user(false, false, true, 1));
    // The trigger refuses only item code 5, which is sent third, so the first two inserts have
    // already run when the transaction fails.
    h.db.exec(u"CREATE TRIGGER refuse_item_5 BEFORE INSERT ON Заявки_ИРК_специф WHEN NEW.Код_Оснастки = 5 "
              "BEGIN SELECT RAISE(ABORT, 'Оснастка А-5 снята с производства'); END"_s);
    loadAndMark(h, {u"А-1"_s, u"А-2"_s, u"А-5"_s}); // А-1 and А-2 go first and are undone with А-5
    h.requests.calls.clear();
    h.messages.setDefaultAnswer(QMessageBox::Yes);

    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();

    QCOMPARE(h.messages.shown().size(), 2);
    const Message error = h.messages.shown().at(1);
    QCOMPARE(error.icon, QMessageBox::Critical);
    QVERIFY2(error.text.contains(u"Оснастка А-5 снята с производства"_s), qPrintable(error.text));
    QCOMPARE(commands(h),
             (QStringList{u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 2,1"_s, u"exec add_Заявка_Поз 2,2"_s,
                          u"exec add_Заявка_Поз 2,5"_s, u"ROLLBACK"_s}));
    // The rollback leaves request 2 without lines, keeps all three marks and makes no refresh call
    // after prov_utv.
    QCOMPARE(linesOfRequest2(h), QStringList());
    QCOMPARE(child<DataGrid>(&h.tab, "DBGridEh_def")->markedCount(), 3);
    QCOMPARE(h.requests.calls, QStringList{u"prov_utv"_s});

    // Once the database accepts the rows, pressing again adds each of them once.
    h.db.exec(u"DROP TRIGGER refuse_item_5"_s);
    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();
    // The rollback left nothing behind, so the second press asks no repeat question and adds each
    // item exactly once.
    QCOMPARE(linesOfRequest2(h), (QStringList{u"1"_s, u"2"_s, u"5"_s}));
}

void tst_shortageadd::itemsAlreadyInTheRequestAreNamedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QMessageBox::StandardButton>("answer"); // to the question about repeated items
    QTest::addColumn<QList<Message>>("shown");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("marksLeft");
    QTest::addColumn<QStringList>("lines"); // of request 2 afterwards, by Ном_пп
    // Every row expects the confirmation first. The repeat question names marked items already
    // among request 2's lines: А-1 is item 1 and А-3 is item 3.
    const Message asked = question(questionForRequest2);
    const Message updated = notice(u"Заявка обновлена!"_s, {});
    const Message repeatedA1 = repeatQuestion(u"Уже есть в заявке №2: А-1\nДобавить её ещё раз?"_s);
    // No marked item is in the request here, so no repeat question comes and the second queued
    // answer goes unused. The new lines follow the existing 3 and 1.
    QTest::newRow("none there: as before")
        << QStringList{u"А-2"_s, u"А-4"_s} << QMessageBox::NoButton << QList<Message>{asked, updated}
        << QStringList{u"exec add_Заявка_Поз 2,2"_s, u"exec add_Заявка_Поз 2,4"_s} << 0
        << QStringList{u"3"_s, u"1"_s, u"2"_s, u"4"_s};
    QTest::newRow("add again") << QStringList{u"А-1"_s, u"А-2"_s} << QMessageBox::Yes
                               << QList<Message>{asked, repeatedA1, updated}
                               << QStringList{u"exec add_Заявка_Поз 2,1"_s, u"exec add_Заявка_Поз 2,2"_s} << 0
                               << QStringList{u"3"_s, u"1"_s, u"1"_s, u"2"_s};
    // No skips only the repeated А-1 and still sends А-2; Cancel in the next row sends nothing and
    // keeps both marks.
    QTest::newRow("skip") << QStringList{u"А-1"_s, u"А-2"_s} << QMessageBox::No
                          << QList<Message>{asked, repeatedA1, updated}
                          << QStringList{u"exec add_Заявка_Поз 2,2"_s} << 0
                          << QStringList{u"3"_s, u"1"_s, u"2"_s};
    QTest::newRow("cancel") << QStringList{u"А-1"_s, u"А-2"_s} << QMessageBox::Cancel
                            << QList<Message>{asked, repeatedA1} << QStringList() << 2
                            << QStringList{u"3"_s, u"1"_s};
    // When No leaves nothing to send, a warning says so and both marks stay.
    QTest::newRow("skip when every one is there")
        << QStringList{u"А-1"_s, u"А-3"_s} << QMessageBox::No
        << QList<Message>{asked, repeatQuestion(u"Уже есть в заявке №2: А-1, А-3\nДобавить их ещё раз?"_s),
                          notice(u"Ничего не добавлено: вся выбранная оснастка уже есть в заявке №2."_s,
                                 u"Предупреждение"_s)}
        << QStringList() << 2 << QStringList{u"3"_s, u"1"_s};
}

// Request 2 holds А-3 and А-1 as lines; its lines are read anew before anything is sent.
void tst_shortageadd::itemsAlreadyInTheRequestAreNamedBeforeAnythingIsSent()
{
    QFETCH(QStringList, marked);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QList<Message>, shown);
    QFETCH(QStringList, calls);
    QFETCH(int, marksLeft);
    QFETCH(QStringList, lines);
    Harness h(user(true, false, false, 1));
    h.db.exec(u"INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Ном_пп, КолЗаказ, Зак_ИРК) "
              "VALUES (2, 3, 1, 1, 0), (2, 1, 2, 1, 0)"_s);
    loadAndMark(h, marked);
    // The first queued answer is for the confirmation, and the second for the repeat question when
    // one is asked.
    h.messages.enqueueAnswer(QMessageBox::Yes);
    h.messages.enqueueAnswer(answer);

    child<QPushButton>(&h.tab, "BitBtn_add_za")->click();

    QCOMPARE(h.messages.shown(), shown);
    // Reading the request's existing lines is the first statement sent, before the transaction.
    QCOMPARE(h.sent().value(0), u"SELECT Код_Оснастки FROM dbo.View_Заявки_сп WHERE КодЗаявки = 2"_s);
    QStringList sentCalls = commands(h);
    // With the transaction markers removed, the comparison sees only the add calls.
    sentCalls.removeAll(u"BEGIN TRANSACTION"_s);
    sentCalls.removeAll(u"COMMIT"_s);
    QCOMPARE(sentCalls, calls);
    QCOMPARE(child<DataGrid>(&h.tab, "DBGridEh_def")->markedCount(), marksLeft);
    // Ordering by ID after Ном_пп keeps the order fixed should two lines share a Ном_пп.
    QCOMPARE(
        h.db.rows(u"SELECT Код_Оснастки FROM Заявки_ИРК_специф WHERE КодЗаявки = 2 ORDER BY Ном_пп, ID"_s),
        lines);
}

// The whole road through the real main window: the request chosen on the first tab, rows marked on
// the second, and the request tab in front again with the new lines.
void tst_shortageadd::mainWindowShowsTheAddedLinesOnTheRequestTab()
{
    AppFixture app;
    app.start(AppFixture::admin());
    app.selectRequest(57);
    // Switching PageControl1 to its second page and loading with BitBtn_zag_def prepares the
    // shortage tab through its own controls.
    auto* tabs = child<QTabWidget>(app.gl.get(), "PageControl1");
    tabs->setCurrentIndex(1);
    ShortageTab& shortage = *app.gl->TabSheet_Def();
    child<QPushButton>(&shortage, "BitBtn_zag_def")->click();
    auto* grid = child<DataGrid>(&shortage, "DBGridEh_def");
    Dataset& list = shortage.MemTableEh_Def;
    const int item = list.fieldIndex(u"Код_Оснастки"_s);
    const qint64 first = list.valueAt(0, item).toLongLong();
    const qint64 second = list.valueAt(1, item).toLongLong();
    // Row 1 is marked before row 0, yet the calls below send row 0's item first.
    grid->setMarked(list.rowId(1), true);
    grid->setMarked(list.rowId(0), true);
    const int linesBefore =
        app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = 57"_s).toInt();
    app.clearLog();
    app.messages.setDefaultAnswer(QMessageBox::Yes);

    child<QPushButton>(&shortage, "BitBtn_add_za")->click();

    // The first text is the confirmation and the second is the success notice.
    QCOMPARE(app.messages.texts().value(1), u"Заявка обновлена!"_s);
    // The request's lines read anew for items it already holds (none here), then the calls.
    QCOMPARE(app.log().mid(0, 5),
             (QStringList{u"SELECT Код_Оснастки FROM dbo.View_Заявки_сп WHERE КодЗаявки = 57"_s,
                          u"BEGIN TRANSACTION"_s, u"exec add_Заявка_Поз 57,%1"_s.arg(first),
                          u"exec add_Заявка_Поз 57,%1"_s.arg(second), u"COMMIT"_s}));
    // The refresh: the list re-read and back on the request, the lines re-read, the step.
    const QString lines57 = u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =57) ORDER BY Ном_пп"_s;
    QCOMPARE(app.log().mid(5),
             (QStringList{u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s,
                          u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =56) ORDER BY Ном_пп"_s,
                          lines57, lines57, lines57, lines57}));
    // Afterwards the main window is back on its first page with 57 current and two more lines, and
    // the grid's marks are cleared.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(app.currentCode(), qint64(57));
    RequestsTab& requests = *app.gl->TabSheet_za();
    QCOMPARE(requests.ADODataSet_za_sp.recordCount(), linesBefore + 2);
    QVERIFY(requests.ADODataSet_za_sp.locate(u"Код_Оснастки"_s, first));
    QVERIFY(requests.ADODataSet_za_sp.locate(u"Код_Оснастки"_s, second));
    QCOMPARE(grid->markedCount(), 0);
}

// QTEST_MAIN supplies main(); the .moc include serves the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(tst_shortageadd)
#include "tst_shortageadd.moc"
