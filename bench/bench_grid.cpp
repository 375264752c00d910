// Speed of the data grid over a 100,000-row dataset: painting one screenful (against the same grid
// holding 100 rows), and applying a condition typed into the filter row.

#include "time_total.h"

#include "db/dataset.h"
#include "ui/datagrid.h"
#include "ui/gridheader.h"
#include "widget_main.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowCount = 100'000;

// Shaped like the shortage list: texts, numbers and a Boolean.
void openRows(Dataset& dataset, int count)
{
    const QList<Dataset::Field> fields{
        {u"Код_Оснастки"_s, FieldKind::Integer}, {u"Тип_Оснастки"_s, FieldKind::Text},
        {u"Обозначение"_s, FieldKind::Text},     {u"Наименование"_s, FieldKind::Text},
        {u"Расч_Ост"_s, FieldKind::Number},      {u"Допустимый_Остаток"_s, FieldKind::Number},
        {u"Заказано"_s, FieldKind::Integer},     {u"Утв"_s, FieldKind::Boolean}};
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n)
        rows.append({n, u"Тип %1"_s.arg(n % 37), u"ОСН.%1.%2"_s.arg(n % 1000, 3, 10, QChar(u'0')).arg(n),
                     u"Оснастка номер %1"_s.arg(n), (n % 200) - 50.5, n % 120, n % 17, n % 5 == 0});
    dataset.openWith(fields, rows);
}

struct Fixture
{
    Dataset dataset;
    DataGrid grid;
    explicit Fixture(int rows = rowCount)
    {
        openRows(dataset, rows);
        grid.setDataset(&dataset);
        grid.setColumns({{.field = u"Код_Оснастки"_s, .visible = false},
                         {.field = u"Тип_Оснастки"_s, .width = 128},
                         {.field = u"Обозначение"_s, .title = u"Оснастка|Обозначение"_s, .width = 166},
                         {.field = u"Наименование"_s, .title = u"Оснастка|Наименование"_s, .width = 126},
                         {.field = u"Расч_Ост"_s, .width = 90, .maxWidth = 90},
                         {.field = u"Допустимый_Остаток"_s, .maxWidth = 100},
                         {.field = u"Заказано"_s, .width = 63, .maxWidth = 90},
                         {.field = u"Утв"_s, .width = 40}});
        grid.setTwoLevelTitles(true);
        grid.setFilterRowVisible(true);
        grid.setRowMarksEnabled(true);
        grid.setRecordNumbersVisible(true);
        grid.setFitWidths(true);
        // The shortage colouring: reads the row's values for every painted cell.
        grid.setCellPainter([this](int position, int field, CellColours& colours) {
            const double calculated = dataset.valueAt(position, 4).toDouble();
            const double allowed = dataset.valueAt(position, 5).toDouble();
            if ((field == 4 || field == 5) && calculated < allowed)
                colours.background = QColor(255, 47, 47);
        });
        grid.resize(1200, 700);
        grid.show();
        QApplication::processEvents();
    }
};

// A different screenful each time, as when scrolling through the list.
void paintNextScreenful(Fixture& fixture, int& position)
{
    fixture.dataset.setCurrentRow(position);
    position = (position + 4'999) % fixture.dataset.recordCount();
    QPixmap picture = fixture.grid.grab();
    benchmark::DoNotOptimize(picture);
}

// The same screenful over 100,000 rows and over 100, in turn: the cost of a screen must not grow
// with the rows behind it. The reported time is the large grid's.
void BM_PaintScreenful(benchmark::State& state)
{
    Fixture large;
    Fixture small(100);
    int largePosition = 0;
    int smallPosition = 0;
    TimeTotal largePaint;
    TimeTotal smallPaint;
    for (auto _ : state) {
        state.SetIterationTime(largePaint.add([&] { paintNextScreenful(large, largePosition); }) / 1e9);
        smallPaint.add([&] { paintNextScreenful(small, smallPosition); });
    }
    state.counters["paint_100k_to_100"] = largePaint.nanoseconds() / smallPaint.nanoseconds();
}
BENCHMARK(BM_PaintScreenful)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FilterRowCondition(benchmark::State& state)
{
    Fixture fixture;
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        // What Enter in the filter row does: the condition goes to the dataset, the grid resets.
        fixture.grid.setFilterText(u"Обозначение"_s, narrow ? u"ОСН.12"_s : u"ОСН.1"_s);
        benchmark::DoNotOptimize(fixture.dataset.recordCount());
    }
    state.counters["rows"] = fixture.dataset.recordCount();
}
BENCHMARK(BM_FilterRowCondition)->Unit(benchmark::kMillisecond);

void BM_SortByTitleClick(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.grid.sortByTitle(2, false); // alternates ascending and descending
}
BENCHMARK(BM_SortByTitleClick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
