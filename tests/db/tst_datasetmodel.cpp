/*
 * Tests DatasetModel as a Qt item model over a Dataset opened with four fixed sample rows. Each
 * test builds a fresh Fixture, then drives either the model (setData, flags, headers) or the
 * dataset (sort, filter, append, delete, close). It checks what the other side shows afterwards.
 * QAbstractItemModelTester stays attached the whole time, so every signal the model sends is
 * checked against its own row and column answers.
 */
#include "common/columntexts.h"
#include "dataset_fixture.h"
#include "db/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void openSample(Dataset& ds)
{
    // Columns are id, name, number, date and flag. Id 2 has a null number and id 3 a null date.
    // The names Бета and бета differ only by case.
    dbfixture::openSampleFields(ds, {{1, u"Бета"_s, 2.5, QDate(2024, 1, 5), true},
                                     {2, u"альфа"_s, QVariant(), QDate(2024, 1, 1), false},
                                     {3, u"Гамма"_s, 1.0, QVariant(), true},
                                     {4, u"бета"_s, 2.0, QDate(2024, 1, 3), false}});
}

// Every test runs under the model tester, which checks each signal against the model's answers.
struct Fixture
{
    // The model takes the dataset's address, so the dataset member must be declared first: it is
    // then built before the model and destroyed after it.
    Fixture() : model(&dataset)
    {
        openSample(dataset);
        model.setEditable(true);
    }
    Dataset dataset;
    DatasetModel model;
    // Declared last, so the tester attaches to a model that is already built and opened; any
    // inconsistency fails the running test.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

class tst_datasetmodel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shouldShowValuesByKind();
    void shouldFollowSortAsLayoutChange();
    void shouldResetOnFilterAndCloseWithColumnsKept();
    void shouldInsertAndRemoveRows();
    void shouldParseEditedText_data();
    void shouldParseEditedText();
    void shouldHonourReadOnlyMarks();
};

void tst_datasetmodel::shouldShowValuesByKind()
{
    Fixture f;
    QCOMPARE(f.model.columnCount(), 5);
    QCOMPARE(f.model.headerData(1, Qt::Horizontal).toString(), u"Имя"_s);
    f.model.setTitle(1, u"Наименование"_s);
    QCOMPARE(f.model.headerData(1, Qt::Horizontal).toString(), u"Наименование"_s);
    // Rows are numbered from 1 in the vertical header, so row 0 reads 1.
    QCOMPARE(f.model.headerData(0, Qt::Vertical).toInt(), 1);

    const QModelIndex number = f.model.index(0, 2);
    // The display text uses a comma as decimal separator, while EditRole keeps the raw double.
    QCOMPARE(number.data().toString(), u"2,5"_s);
    QCOMPARE(number.data(Qt::EditRole), QVariant(2.5));
    QCOMPARE(number.data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(!f.model.index(0, 1).data(Qt::TextAlignmentRole).isValid());
    QCOMPARE(f.model.index(0, 3).data().toString(), u"05.01.2024"_s);
    // A null number shows as empty text.
    QCOMPARE(f.model.index(1, 2).data().toString(), QString()); // null
    const QModelIndex flag = f.model.index(0, 4);
    // The flag column gives no display text; its value comes through CheckStateRole instead.
    QCOMPARE(flag.data().toString(), QString());
    QCOMPARE(flag.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QVERIFY(flag.flags() & Qt::ItemIsUserCheckable);
    QVERIFY(f.model.setData(flag, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(f.dataset.value(4), QVariant(false));
}

void tst_datasetmodel::shouldFollowSortAsLayoutChange()
{
    Fixture f;
    QSignalSpy layout(&f.model, &QAbstractItemModel::layoutChanged);
    QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
    // Gamma sits at row 2 before sorting. Ascending by name gives ids 2,1,4,3, so it moves to row
    // 3.
    const QPersistentModelIndex third(f.model.index(2, 1)); // Гамма
    f.dataset.setSort({{1, Qt::AscendingOrder}});
    QCOMPARE(columnTexts(f.model), u"2,1,4,3"_s);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(layout.first().at(1).value<QAbstractItemModel::LayoutChangeHint>(),
             QAbstractItemModel::VerticalSortHint);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(third.row(), 3);
    QCOMPARE(third.column(), 1);
    QCOMPARE(third.data().toString(), u"Гамма"_s);
}

void tst_datasetmodel::shouldResetOnFilterAndCloseWithColumnsKept()
{
    Fixture f;
    QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
    f.dataset.setFilterText(u"Флаг = true"_s);
    f.dataset.setFiltered(true);
    // Setting the filter text and then switching filtering on yields one reset in total. Only ids
    // 1 and 3 have the flag set.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(columnTexts(f.model), u"1,3"_s);
    // The condition гам matches Гамма despite the capital letter, leaving only id 3.
    f.dataset.setFieldCondition(1, u"гам"_s);
    QCOMPARE(columnTexts(f.model), u"3"_s);
    f.dataset.setFilterText(u"Ид > 100"_s);
    // No id exceeds 100, so rows drop to zero while all five columns remain.
    QCOMPARE(f.model.rowCount(), 0);
    QCOMPARE(f.model.columnCount(), 5);

    f.dataset.close();
    QCOMPARE(f.model.rowCount(), 0);
    QCOMPARE(f.model.columnCount(), 5); // a view keeps its column widths and hidden columns
    QCOMPARE(f.model.headerData(2, Qt::Horizontal).toString(), u"Число"_s);

    // Filter and field conditions are cleared first so that reopening brings back all four ids.
    f.dataset.setFiltered(false);
    f.dataset.clearFieldConditions();
    openSample(f.dataset);
    QCOMPARE(columnTexts(f.model), u"1,2,3,4"_s);
}

void tst_datasetmodel::shouldInsertAndRemoveRows()
{
    Fixture f;
    QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    f.dataset.append();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(f.model.rowCount(), 5);
    QVERIFY(f.model.setData(f.model.index(4, 1), u"новый"_s));
    QCOMPARE(changed.count(), 1);
    // Before post the model shows the unposted value from the dataset's edit buffer.
    QCOMPARE(f.model.index(4, 1).data().toString(), u"новый"_s); // the edit buffer shows
    f.dataset.post();

    // Descending by name puts новый first, so deleting the first record removes it and leaves the
    // four sample names.
    f.dataset.setSort({{1, Qt::DescendingOrder}});
    f.dataset.first();
    f.dataset.deleteRecord();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(columnTexts(f.model, 1), u"Гамма,Бета,бета,альфа"_s);

    f.dataset.append();
    f.dataset.cancel(); // an appended row that is given up leaves the view again
    QCOMPARE(removed.count(), 2);
    QCOMPARE(f.model.rowCount(), 4);
}

void tst_datasetmodel::shouldParseEditedText_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("number_decimal_comma") << 2 << u"3,75"_s << true << QVariant(3.75);
    QTest::newRow("number_word_refused") << 2 << u"много"_s << false << QVariant(2.5);
    // Emptying a number stores a null double, not zero.
    QTest::newRow("number_emptied") << 2 << u""_s << true << QVariant(QMetaType(QMetaType::Double));
    QTest::newRow("date") << 3 << u"07.03.2024"_s << true << QVariant(QDate(2024, 3, 7));
    // 31 February is refused, so row 0 keeps its date of 5 January.
    QTest::newRow("date_impossible") << 3 << u"31.02.2024"_s << false << QVariant(QDate(2024, 1, 5));
    QTest::newRow("integer") << 0 << u"42"_s << true << QVariant(qint64(42));
    // Emptying text stores a null string rather than an empty one.
    QTest::newRow("text_emptied_is_null") << 1 << u""_s << true << QVariant(QMetaType(QMetaType::QString));
}

void tst_datasetmodel::shouldParseEditedText()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    Fixture f;
    QCOMPARE(f.model.setData(f.model.index(0, column), text), accepted);
    // Only an accepted edit puts the dataset into Edit. After a refusal, post leaves the old value
    // in place.
    QCOMPARE(f.dataset.state(), accepted ? Dataset::State::Edit : Dataset::State::Browse);
    f.dataset.post();
    QCOMPARE(f.dataset.valueAt(0, column), stored);
}

void tst_datasetmodel::shouldHonourReadOnlyMarks()
{
    Fixture f;
    const QModelIndex name = f.model.index(1, 1);
    QVERIFY(name.flags() & Qt::ItemIsEditable);
    // The read-only mark clears ItemIsEditable for column 1 only; column 2 stays editable until
    // setEditable(false) turns editing off for the whole model.
    f.dataset.setFieldReadOnly(1, true);
    QVERIFY(!(name.flags() & Qt::ItemIsEditable));
    QVERIFY(f.model.index(1, 2).flags() & Qt::ItemIsEditable);
    QVERIFY(!f.model.setData(name, u"x"_s));
    f.model.setEditable(false);
    QVERIFY(!(f.model.index(1, 2).flags() & Qt::ItemIsEditable));
    QVERIFY(!f.model.setData(f.model.index(1, 2), u"1"_s));
    QCOMPARE(f.dataset.state(), Dataset::State::Browse);
    QCOMPARE(f.dataset.recNo(), 1); // a refused edit does not move the cursor either
}

QTEST_GUILESS_MAIN(tst_datasetmodel)
#include "tst_datasetmodel.moc"
