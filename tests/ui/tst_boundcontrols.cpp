/*
 * Tests data-aware controls that are bound to one field of a Dataset opened by fixture::openTools.
 * Each test binds a control with bind(dataset, field name) and checks three things: that it shows
 * the current row's value, that it follows cursor moves, and that it writes back what the user
 * types, clicks or picks. init reopens m_tools before every test, so each case starts from the
 * same rows. List-backed boxes take a second Dataset as their source of choices, and that source
 * is set before the box is bound.
 */
#include "ui/boundcontrols.h"
#include "ui/datefield.h"
#include "ui/entrycheck.h"
#include "ui/lookupbox.h"
#include "ui/suggestionbox.h"
#include "ui_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Controls bound to the current row of the fixture's tool list.
class tst_boundcontrols : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, so edits, cursor moves and cancels made by one test do not carry over
    // into the next.
    void init() { fixture::openTools(m_tools); }

    void lineEditFollowsTheRowAndStartsEditOnTheFirstKeystroke();
    void checkBoxWritesUnlessReadOnly();
    void suggestionBoxStoresPickedOrTypedText();
    void lookupBoxStoresTheKeyAndMovesTheList();
    void dateFieldCanBeEmpty();
    void dateFieldKeepsATextThatIsNoDate();

private:
    // Kept as a member so that it outlives the local controls bound to it in each test.
    Dataset m_tools;
};

void tst_boundcontrols::lineEditFollowsTheRowAndStartsEditOnTheFirstKeystroke()
{
    DbLineEdit name;
    name.bind(&m_tools, u"Обозначение"_s);
    DbLineEdit price;
    price.bind(&m_tools, u"Цена"_s);
    DbLabel date;
    date.bind(&m_tools, u"Дата"_s);
    // Each control shows its field of the current row as text: the price 120.5 appears with a
    // comma and the date as dd.mm.yyyy, the same forms the typing below uses.
    QCOMPARE(name.text(), u"Фреза А"_s);
    QCOMPARE(price.text(), u"120,5"_s);
    QCOMPARE(date.text(), u"01.02.2024"_s);
    m_tools.next();
    QCOMPARE(name.text(), u"сверло Б"_s);

    // Selecting everything first makes the typed text replace the value rather than extend it.
    name.selectAll();
    fixture::type(&name, u"Ю"_s);
    // The first keystroke alone puts the dataset into Edit, and each later keystroke is written
    // through at once, so the value reads "Юла" with no post in between.
    QCOMPARE(m_tools.state(), Dataset::State::Edit);
    fixture::type(&name, u"ла"_s);
    QCOMPARE(m_tools.value(u"Обозначение"_s), QVariant(u"Юла"_s));
    QCOMPARE(name.text(), u"Юла"_s);

    price.selectAll();
    fixture::type(&price, u"7,"_s); // not a number yet: shown, not written
    QCOMPARE(price.text(), u"7,"_s);
    // Completing the text to "7,25" makes it a number, which is then written as 7.25.
    fixture::type(&price, u"25"_s);
    QCOMPARE(m_tools.value(u"Цена"_s), QVariant(7.25));

    // Cancel drops the row's edits, and the bound control shows the stored name again.
    m_tools.cancel();
    QCOMPARE(name.text(), u"сверло Б"_s);
}

void tst_boundcontrols::checkBoxWritesUnlessReadOnly()
{
    DbCheckBox approved(u"Заявка Утверждена Цехом"_s);
    approved.bind(&m_tools, u"Утв"_s);
    QVERIFY(approved.isChecked());
    // While read-only, a click is refused: the box keeps its tick and the dataset stays in Browse.
    approved.setReadOnly(true);
    approved.click();
    QVERIFY(approved.isChecked());
    QCOMPARE(m_tools.state(), Dataset::State::Browse);
    approved.setReadOnly(false);
    approved.click();
    QVERIFY(!approved.isChecked());
    QCOMPARE(m_tools.value(u"Утв"_s), QVariant(false));
}

void tst_boundcontrols::suggestionBoxStoresPickedOrTypedText()
{
    Dataset reasons;
    // The list dataset holds the suggestions, and its rows become the box's items.
    reasons.openWith({{u"Причина"_s, FieldKind::Text}}, {{u"Износ"_s}, {u"Поломка"_s}});
    SuggestionBox box;
    box.setList(&reasons, u"Причина"_s);
    box.bind(&m_tools, u"Обозначение"_s);
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.currentText(), u"Фреза А"_s); // not in the list, still shown

    // A pick from the popup is reproduced by setting the index and emitting activated by hand; the
    // picked text is then stored in the bound field.
    box.setCurrentIndex(1);
    Q_EMIT box.activated(1);
    QCOMPARE(m_tools.value(u"Обозначение"_s), QVariant(u"Поломка"_s));

    box.lineEdit()->selectAll();
    // Typed text that matches no list row is stored as well.
    fixture::type(box.lineEdit(), u"Брак"_s);
    QCOMPARE(m_tools.value(u"Обозначение"_s), QVariant(u"Брак"_s));

    // Reopening the list refreshes the items to three, while the shown text stays the field's
    // value.
    reasons.openWith({{u"Причина"_s, FieldKind::Text}}, {{u"Брак"_s}, {u"Износ"_s}, {u"Поломка"_s}});
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.currentText(), u"Брак"_s);
}

void tst_boundcontrols::lookupBoxStoresTheKeyAndMovesTheList()
{
    Dataset makers;
    makers.openWith(
        {{u"Код_Цеха_Изг"_s, FieldKind::Integer},
         {u"Цех_Изг"_s, FieldKind::Text},
         {u"Предприятие"_s, FieldKind::Text}},
        {{10, u"Цех 1"_s, u"Завод"_s}, {20, u"Цех 2"_s, u"Завод"_s}, {45, u"ИРК"_s, u"Комбинат"_s}});
    LookupBox box;
    // The bound field gets the key Код_Цеха_Изг, and the box shows Цех_Изг; the pairs give the
    // popup's columns and their widths.
    box.setList(&makers, u"Код_Цеха_Изг"_s, u"Цех_Изг"_s, {{u"Цех_Изг"_s, 150}, {u"Предприятие"_s, 70}});
    box.bind(&m_tools, u"Цена"_s); // row 1 holds 120.5: no maker has that key
    QCOMPARE(box.currentIndex(), -1);
    m_tools.next(); // 45
    // With key 45 in the field, the box shows the title of the list row that holds that key.
    QCOMPARE(box.currentText(), u"ИРК"_s);

    QSignalSpy changed(&box, &LookupBox::keyValueChanged);
    int listRowSeen = -1;
    connect(&box, &LookupBox::keyValueChanged, this, [&] { listRowSeen = makers.currentRow(); });
    // Choosing list row 1 (key 20) moves the list dataset to that row before keyValueChanged is
    // emitted, as the lambda records, and stores 20 in Цена as 20.0.
    box.choose(1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(listRowSeen, 1); // the list stands on the chosen row when the signal comes
    QCOMPARE(m_tools.value(u"Цена"_s), QVariant(20.0));
    QCOMPARE(box.currentText(), u"Цех 2"_s);

    // When read-only, the choice is refused: no signal is emitted and the stored key stays 20.
    box.setReadOnly(true);
    box.choose(0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_tools.value(u"Цена"_s), QVariant(20.0));
}

void tst_boundcontrols::dateFieldCanBeEmpty()
{
    DateField date;
    date.bind(&m_tools, u"Дата"_s);
    // The value is a QDate, and the text shows it as dd.mm.yyyy.
    QCOMPARE(date.value(), QVariant(QDate(2024, 2, 1)));
    QCOMPARE(date.text(), u"01.02.2024"_s);
    m_tools.setCurrentRow(2); // null date
    QVERIFY(date.isEmpty());
    // The text is trimmed so that blanks in an empty date's display do not count.
    QVERIFY(date.text().trimmed().isEmpty());

    date.setDate(QDate(2025, 6, 30)); // as the calendar does
    QCOMPARE(m_tools.value(u"Дата"_s), QVariant(QDate(2025, 6, 30)));
    // Deleting the whole text writes a null value, not some default date.
    date.selectAll();
    QTest::keyClick(&date, Qt::Key_Delete);
    QVERIFY(date.isEmpty());
    QVERIFY(m_tools.value(u"Дата"_s).isNull());
}

// A half-typed date is not silently replaced by the last date when the focus moves on: it stays, so
// that the editor's check can name it.
void tst_boundcontrols::dateFieldKeepsATextThatIsNoDate()
{
    Dataset row;
    // A one-row dataset of its own keeps this case apart from m_tools.
    row.openWith({{u"Дата"_s, FieldKind::Date}}, {{QDate(2024, 3, 12)}});
    // The date field needs a shown window with a second widget so that focus can really leave it.
    QWidget window;
    auto* date = new DateField(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(date);
    layout->addWidget(other);
    date->bind(&row, u"Дата"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window is activated before setFocus so that the later move to other is a real loss of
    // focus for the date field.
    window.activateWindow();
    date->setFocus();
    // The year's last digit taken back, as a user leaves a date half-corrected.
    QTest::keyClick(date, Qt::Key_End);
    QTest::keyClick(date, Qt::Key_Backspace);
    // Losing focus is the moment a half-typed date could be replaced, so the text is checked right
    // after it.
    other->setFocus();
    QCOMPARE(date->text(), u"12.03.202"_s);
    QVERIFY(!date->hasAcceptableInput());
    // entryProblem takes pairs of a control and the name shown to the user, and returns a message
    // that names the field and quotes its text.
    QCOMPARE(ui::entryProblem({{date, u"Дата счета"_s}}),
             u"В поле «Дата счета» должна быть дата в виде дд.мм.гггг, а не «12.03.202»."_s);
    // The stored date is unchanged, because the half-typed text is never written.
    QCOMPARE(row.value(u"Дата"_s).toDate(), QDate(2024, 3, 12));
}

QTEST_MAIN(tst_boundcontrols)
#include "tst_boundcontrols.moc"
