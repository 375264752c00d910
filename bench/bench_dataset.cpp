// The shortage list of the 100,000-item database in a Dataset: load against a bare forward-only
// QSqlQuery read of the same view, the filter of all four check boxes, title-click sorts (two columns,
// a number column, a column of all-different texts the first time and again), and the memory a
// loaded row costs.

#include "large_database.h"

#include "db/dataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString shortageText = u"select * from View_Дефицит "_s;

Connection& connection()
{
    static std::unique_ptr<Connection> c = openLargeDatabase();
    return *c;
}

qint64 bareRead()
{
    QSqlQuery q = connection().openQuery(shortageText);
    const int columns = q.record().count();
    qint64 rows = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

void BM_BareQueryRead(benchmark::State& state)
{
    for (auto _ : state)
        state.counters["rows"] = double(bareRead());
}
BENCHMARK(BM_BareQueryRead)->Unit(benchmark::kMillisecond);

void BM_DatasetOpen(benchmark::State& state)
{
    for (auto _ : state) {
        Dataset dataset;
        dataset.setConnection(&connection());
        dataset.setCommandText(shortageText);
        const size_t before = heapInUse();
        dataset.open();
        const size_t after = heapInUse();
        state.counters["rows"] = double(dataset.recordCount());
        state.counters["bytes_per_row"] = double(after - before) / std::max(1, dataset.recordCount());
    }
}
BENCHMARK(BM_DatasetOpen)->Unit(benchmark::kMillisecond);

// Both reads in one run, alternating, so that the ratio is not skewed by the machine's other load.
void BM_OpenToBareReadRatio(benchmark::State& state)
{
    double bare = 0;
    double open = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(bareRead());
        bare += double(timer.nsecsElapsed());
        timer.restart();
        Dataset dataset;
        dataset.setConnection(&connection());
        dataset.setCommandText(shortageText);
        dataset.open();
        open += double(timer.nsecsElapsed());
    }
    state.counters["open_to_bare_read"] = open / bare;
}
BENCHMARK(BM_OpenToBareReadRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

Dataset& loadedShortage()
{
    static Dataset* dataset = [] {
        auto* d = new Dataset;
        d->setConnection(&connection());
        d->setCommandText(shortageText);
        d->open();
        return d;
    }();
    return *dataset;
}

void BM_FilterFourConditions(benchmark::State& state)
{
    Dataset& d = loadedShortage();
    const QString text = u"(Расч_Ост - Допустимый_Остаток < 0) and (Расч_Ост < 0) and "
                         "(Списано_за_Период IS NOT NULL) and (Списано_за_Период IS NULL)"_s;
    for (auto _ : state) {
        d.setFiltered(false);
        d.setFilterText(text);
        d.setFiltered(true);
        benchmark::DoNotOptimize(d.recordCount());
    }
    d.setFiltered(false);
}
BENCHMARK(BM_FilterFourConditions)->Unit(benchmark::kMillisecond);

void BM_FilterOneCondition(benchmark::State& state)
{
    Dataset& d = loadedShortage();
    for (auto _ : state) {
        d.setFiltered(false);
        d.setFilterText(u"(Расч_Ост - Допустимый_Остаток < 0)"_s);
        d.setFiltered(true);
        state.counters["rows"] = double(d.recordCount());
    }
    d.setFiltered(false);
}
BENCHMARK(BM_FilterOneCondition)->Unit(benchmark::kMillisecond);

void BM_SortTwoColumns(benchmark::State& state)
{
    Dataset& d = loadedShortage();
    const int type = d.fieldIndex(u"Тип_Оснастки"_s);
    const int name = d.fieldIndex(u"Обозначение"_s);
    bool descending = false;
    for (auto _ : state) {
        // Alternate the direction so every round really reorders.
        descending = !descending;
        d.setSort(
            {{type, Qt::AscendingOrder}, {name, descending ? Qt::DescendingOrder : Qt::AscendingOrder}});
    }
    d.setSort({});
}
BENCHMARK(BM_SortTwoColumns)->Unit(benchmark::kMillisecond);

// A title click on a column of all-different texts right after loading: the first sort of a column
// also ranks its distinct texts in Russian collation, which is the costly part.
void BM_SortAllDifferentTextFirstTime(benchmark::State& state)
{
    Dataset d;
    d.setConnection(&connection());
    d.setCommandText(shortageText);
    for (auto _ : state) {
        state.PauseTiming();
        d.close();
        d.open();
        const int designation = d.fieldIndex(u"Обозначение"_s);
        state.ResumeTiming();
        d.setSort({{designation, Qt::AscendingOrder}});
    }
}
BENCHMARK(BM_SortAllDifferentTextFirstTime)->Unit(benchmark::kMillisecond)->Iterations(5);

// Title clicks that flip the direction of one column; the ranks of a text column are known by then.
void sortOneColumn(benchmark::State& state, const QString& fieldName)
{
    Dataset& d = loadedShortage();
    const int field = d.fieldIndex(fieldName);
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        d.setSort({{field, descending ? Qt::DescendingOrder : Qt::AscendingOrder}});
    }
    d.setSort({});
}

void BM_SortAllDifferentTextAgain(benchmark::State& state)
{
    sortOneColumn(state, u"Обозначение"_s);
}
BENCHMARK(BM_SortAllDifferentTextAgain)->Unit(benchmark::kMillisecond);

void BM_SortNumberColumn(benchmark::State& state)
{
    sortOneColumn(state, u"Расч_Ост"_s);
}
BENCHMARK(BM_SortNumberColumn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
