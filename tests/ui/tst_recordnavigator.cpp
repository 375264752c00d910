/*
 * Exercises RecordNavigator, a row of buttons bound to a Dataset through setDataset: hints and
 * hiding, which buttons are enabled in each dataset state, paging, bookmarks and delete
 * confirmation. Datasets are filled with the fixture's numbered rows, and the enabled state is
 * read back as one space-separated string by a local helper. The delete test installs scripted
 * messages for its scope, so no real box appears and the recorded question can be compared.
 */
#include "common/scripted.h"
#include "ui/messages.h"
#include "ui/recordnavigator.h"
#include "ui/services.h"
#include "ui_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Button = RecordNavigator::Button;

namespace {
// The enabled buttons as one compact string, in the navigator's own order.
QString enabledButtons(const RecordNavigator& navigator)
{
    // This list fixes the order of names in the result, so the expected strings in the data table
    // must follow it.
    static const QList<std::pair<Button, QString>> names{
        {Button::First, u"first"_s},   {Button::PriorPage, u"pgup"_s},    {Button::Prior, u"prior"_s},
        {Button::Next, u"next"_s},     {Button::NextPage, u"pgdn"_s},     {Button::Last, u"last"_s},
        {Button::Append, u"append"_s}, {Button::Delete, u"delete"_s},     {Button::Edit, u"edit"_s},
        {Button::Cancel, u"cancel"_s}, {Button::SaveBookmark, u"save"_s}, {Button::GotoBookmark, u"goto"_s},
        {Button::Filter, u"filter"_s}};
    QStringList result;
    for (const auto& [button, name] : names) {
        if (navigator.button(button)->isEnabled())
            result << name;
    }
    return result.join(u' ');
}
} // namespace

class tst_recordnavigator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buttonsCarryTheirHintsAndCanBeHidden();
    void buttonsDisableWhereTheyCannotAct_data();
    void buttonsDisableWhereTheyCannotAct();
    void pagesAreTwentyRows();
    void bookmarkReturnsToItsRow();
    void deleteAsksOnlyWhenTold();
};

void tst_recordnavigator::buttonsCarryTheirHintsAndCanBeHidden()
{
    RecordNavigator navigator;
    QCOMPARE(navigator.button(Button::PriorPage)->toolTip(), u"Предыдущая страница"_s);
    QCOMPARE(navigator.button(Button::GotoBookmark)->toolTip(), u"Перейти к закладке"_s);
    QCOMPARE(navigator.button(Button::Filter)->toolTip(), u"Фильтр"_s);
    navigator.setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last});
    navigator.show();
    QVERIFY(navigator.button(Button::Next)->isVisible());
    QVERIFY(!navigator.button(Button::Append)->isVisible());
    QVERIFY(!navigator.button(Button::PriorPage)->isVisible());
}

void tst_recordnavigator::buttonsDisableWhereTheyCannotAct_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("enabled");
    // A closed dataset enables nothing and an empty one only allows adding and filtering; moving,
    // editing and deleting need a current row, and read-only drops append, delete and edit.
    QTest::newRow("closed") << u"closed"_s << QString();
    QTest::newRow("empty") << u"empty"_s << u"append filter"_s;
    QTest::newRow("on the first row") << u"first"_s << u"next pgdn last append delete edit save filter"_s;
    QTest::newRow("in the middle") << u"middle"_s
                                   << u"first pgup prior next pgdn last append delete edit save filter"_s;
    QTest::newRow("on the last row") << u"last"_s << u"first pgup prior append delete edit save filter"_s;
    QTest::newRow("editing") << u"editing"_s
                             << u"first pgup prior next pgdn last append delete cancel save filter"_s;
    QTest::newRow("read-only") << u"readonly"_s << u"first pgup prior next pgdn last save filter"_s;
}

void tst_recordnavigator::buttonsDisableWhereTheyCannotAct()
{
    QFETCH(QString, situation);
    QFETCH(QString, enabled);
    Dataset dataset;
    RecordNavigator navigator;
    navigator.setDataset(&dataset);
    // The situation is built step by step: every open situation but empty gets 50 rows, the
    // middle-based ones move to row 25, and editing changes a field value, after which the buttons
    // show cancel instead of edit.
    if (situation != u"closed")
        fixture::openNumbered(dataset, situation == u"empty" ? 0 : 50);
    if (situation == u"middle" || situation == u"editing" || situation == u"readonly")
        dataset.setCurrentRow(25);
    if (situation == u"last")
        dataset.last();
    if (situation == u"editing")
        dataset.setValue(u"Цена"_s, 1);
    if (situation == u"readonly") {
        dataset.setReadOnly(true);
        dataset.next(); // the buttons look again at the next change
    }
    QCOMPARE(enabledButtons(navigator), enabled);
}

void tst_recordnavigator::pagesAreTwentyRows()
{
    Dataset dataset;
    fixture::openNumbered(dataset, 50);
    RecordNavigator navigator;
    navigator.setDataset(&dataset);
    // Pages move by 20 rows and clamp at the ends: from row 0 to 20, then 40, then 60 clamped to
    // 49, and back 20 to 29.
    navigator.button(Button::NextPage)->click();
    QCOMPARE(dataset.currentRow(), 20);
    navigator.button(Button::NextPage)->click();
    navigator.button(Button::NextPage)->click();
    QCOMPARE(dataset.currentRow(), 49); // stops at the last row
    navigator.button(Button::PriorPage)->click();
    QCOMPARE(dataset.currentRow(), 29);
    navigator.button(Button::First)->click();
    QCOMPARE(dataset.currentRow(), 0);
    navigator.button(Button::Last)->click();
    QCOMPARE(dataset.currentRow(), 49);
}

void tst_recordnavigator::bookmarkReturnsToItsRow()
{
    Dataset dataset;
    fixture::openNumbered(dataset, 50);
    RecordNavigator navigator;
    navigator.setDataset(&dataset);
    QVERIFY(!navigator.button(Button::GotoBookmark)->isEnabled());
    dataset.setCurrentRow(7);
    navigator.button(Button::SaveBookmark)->click();
    // Resorting and moving to the last row moves the current position away from the saved one, so
    // the bookmark has to find the record itself.
    dataset.setSort({{1, Qt::DescendingOrder}});
    dataset.last();
    navigator.button(Button::GotoBookmark)->click();
    // Row 7 holds the eighth numbered record, whose Код is 8.
    QCOMPARE(dataset.text(u"Код"_s), u"8"_s);

    fixture::openNumbered(dataset, 50); // row ids renewed: the bookmark is gone
    QVERIFY(!navigator.button(Button::GotoBookmark)->isEnabled());
}

void tst_recordnavigator::deleteAsksOnlyWhenTold()
{
    ScriptedMessages messages;
    // The navigator's confirmation goes to the installed scripted messages; with confirmation off,
    // as by default, deleting asks nothing and removes the row at once.
    ScopedServices scoped({&messages, nullptr});
    Dataset dataset;
    fixture::openNumbered(dataset, 3);
    RecordNavigator navigator;
    navigator.setDataset(&dataset);
    navigator.button(Button::Delete)->click();
    QCOMPARE(dataset.recordCount(), 2);
    QVERIFY(messages.shown().isEmpty());

    navigator.setConfirmDelete(true);
    // With confirmation on and the answer No, the row stays and exactly one question is recorded,
    // with Yes and No buttons, a critical icon and Yes as default.
    messages.enqueueAnswer(QMessageBox::No);
    navigator.button(Button::Delete)->click();
    QCOMPARE(dataset.recordCount(), 2);
    const Message expected{u"Удалить запись?"_s, u"Удаление"_s, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::Critical, QMessageBox::Yes};
    QCOMPARE(messages.shown(), QList<Message>{expected});
}

QTEST_MAIN(tst_recordnavigator)
#include "tst_recordnavigator.moc"
