/*
 * Tests two pure helpers with data-driven Qt tests: columnfit::fit, which shares an available
 * width among columns by weight while honouring hidden columns, maxima and least widths, and
 * gridsort::afterTitleClick, which turns the current sort keys and a title click into new keys.
 * Each _data slot fills a table that QTest feeds row by row to the slot of the same name, which
 * fetches the values and compares. The fit test also checks general invariants on every row
 * besides the exact widths.
 */
#include "ui/columnfit.h"
#include "ui/gridsort.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Columns = QList<columnfit::Column>;
using Keys = QList<Dataset::SortKey>;

// The pure rules behind a grid: proportional widths and what title clicks do to the sort.
class tst_gridlogic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fitFillsTheWidthWithinMaxima_data();
    void fitFillsTheWidthWithinMaxima();
    void titleClicksChangeTheSortKeys_data();
    void titleClicksChangeTheSortKeys();
};

void tst_gridlogic::fitFillsTheWidthWithinMaxima_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("equal weights split evenly")
        << 300 << Columns{{1, 0, true}, {1, 0, true}, {1, 0, true}} << QList<int>{100, 100, 100};
    QTest::newRow("weights keep their proportion")
        << 400 << Columns{{30, 0, true}, {10, 0, true}} << QList<int>{300, 100};
    // 100 split three ways is 33.33 each, so one spare pixel goes to a single column, here the
    // first, and the sum stays exactly 100.
    QTest::newRow("rounding rest goes to largest remainders")
        << 100 << Columns{{1, 0, true}, {1, 0, true}, {1, 0, true}} << QList<int>{34, 33, 33};
    // A third of 400 would give the first column 133, above its maximum 50, so it gets 50; the
    // remaining 350 splits 1:2 as 116.67 and 233.33, and the larger remainder rounds up, giving
    // 117 and 233.
    QTest::newRow("capped column hands its excess to the others")
        << 400 << Columns{{1, 50, true}, {1, 0, true}, {2, 0, true}} << QList<int>{50, 117, 233};
    // 300 over weights 10, 10 and 1 gives the first column about 143, capped at 40; the remaining
    // 260 over weights 10 and 1 gives about 236, capped at 100; the last column takes the 160
    // left.
    QTest::newRow("capping cascades")
        << 300 << Columns{{10, 40, true}, {10, 100, true}, {1, 0, true}} << QList<int>{40, 100, 160};
    QTest::newRow("hidden columns take no room")
        << 200 << Columns{{1, 0, false}, {1, 0, true}, {3, 0, true}} << QList<int>{0, 50, 150};
    QTest::newRow("hidden capped column is ignored")
        << 90 << Columns{{5, 10, false}, {1, 0, true}, {2, 0, true}} << QList<int>{0, 30, 60};
    QTest::newRow("all columns capped leave the rest empty")
        << 500 << Columns{{1, 60, true}, {1, 90, true}} << QList<int>{60, 90};
    QTest::newRow("no visible column") << 300 << Columns{{1, 0, false}} << QList<int>{0};
    QTest::newRow("least width takes room from the others")
        << 300 << Columns{{1, 0, true, 150}, {1, 0, true}, {1, 0, true}} << QList<int>{150, 75, 75};
    QTest::newRow("maximum wins over least width")
        << 300 << Columns{{1, 50, true, 80}, {1, 0, true}, {1, 0, true}} << QList<int>{50, 125, 125};
    QTest::newRow("least widths that do not all fit are ignored")
        << 100 << Columns{{1, 0, true, 80}, {1, 0, true, 80}} << QList<int>{50, 50};
    QTest::newRow("least width and maximum in one fit")
        << 400 << Columns{{1, 0, true, 200}, {4, 100, true}, {1, 0, true}} << QList<int>{200, 100, 100};
    // The shortage grid: designed widths and maxima at 120 dpi, already scaled by 0.8.
    QTest::newRow("shortage grid at 1000 px")
        << 1000 << Columns{{51, 0, false}, {102, 0, true}, {38, 40, true}, {133, 0, true}, {101, 0, true},
                           {52, 72, true}, {50, 72, true}, {51, 72, true}, {51, 68, true}, {72, 72, true},
                           {51, 80, true}, {50, 72, true}, {52, 88, true}, {51, 0, false}, {65, 0, true}}
        << QList<int>{0, 119, 40, 156, 118, 61, 59, 60, 60, 72, 60, 58, 61, 0, 76};
}

void tst_gridlogic::fitFillsTheWidthWithinMaxima()
{
    QFETCH(int, available);
    QFETCH(Columns, columns);
    QFETCH(QList<int>, expected);
    const QList<int> widths = columnfit::fit(available, columns, 0);
    QCOMPARE(widths, expected);

    int sum = 0;
    bool allCapped = true;
    // Every width must stay within its positive maximum, and the widths must add up to the
    // available width unless every visible column ended at its cap, as when all are capped or none
    // is visible, in which case the leftover stays unused.
    for (int i = 0; i < columns.size(); ++i) {
        sum += widths[i];
        if (columns[i].maximum > 0)
            QVERIFY(widths[i] <= columns[i].maximum);
        if (columns[i].visible && (columns[i].maximum == 0 || widths[i] < columns[i].maximum))
            allCapped = false;
    }
    if (!allCapped)
        QCOMPARE(sum, available);
}

// A plain click leaves only the clicked field, reversed if it was already a key and ascending
// otherwise; a Ctrl click reverses an existing key in place or appends a new ascending one.
void tst_gridlogic::titleClicksChangeTheSortKeys_data()
{
    QTest::addColumn<Keys>("before");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<Keys>("after");
    const auto asc = Qt::AscendingOrder;
    const auto desc = Qt::DescendingOrder;
    QTest::newRow("first click sorts ascending") << Keys{} << 2 << false << Keys{{2, asc}};
    QTest::newRow("second click reverses") << Keys{{2, asc}} << 2 << false << Keys{{2, desc}};
    QTest::newRow("third click reverses again") << Keys{{2, desc}} << 2 << false << Keys{{2, asc}};
    QTest::newRow("plain click elsewhere replaces")
        << Keys{{2, desc}, {3, asc}} << 1 << false << Keys{{1, asc}};
    QTest::newRow("plain click on a second key keeps it alone, reversed")
        << Keys{{2, asc}, {3, asc}} << 3 << false << Keys{{3, desc}};
    QTest::newRow("ctrl click appends") << Keys{{2, desc}} << 4 << true << Keys{{2, desc}, {4, asc}};
    QTest::newRow("ctrl click reverses in place")
        << Keys{{2, asc}, {4, asc}} << 2 << true << Keys{{2, desc}, {4, asc}};
    QTest::newRow("ctrl click on an empty sort starts it") << Keys{} << 0 << true << Keys{{0, asc}};
}

void tst_gridlogic::titleClicksChangeTheSortKeys()
{
    QFETCH(Keys, before);
    QFETCH(int, field);
    QFETCH(bool, ctrl);
    QFETCH(Keys, after);
    QCOMPARE(gridsort::afterTitleClick(before, field, ctrl), after);
}

QTEST_APPLESS_MAIN(tst_gridlogic)
#include "tst_gridlogic.moc"
