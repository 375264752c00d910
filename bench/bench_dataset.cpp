// The shortage list of the 100,000-item database in a Dataset: load against a bare forward-only
// QSqlQuery read of the same view, the filter of all four check boxes against a hand-written loop,
// title-click sorts (two columns against std::stable_sort with a hand-written comparator, a number
// column, a column of all-different texts the first time and again), and the memory a loaded row costs.

#include "large_database.h"
#include "time_total.h"

#include "db/dataset.h"
#include "shortage/shortagerules.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QCoreApplication>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <numeric>
#include <vector>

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
    TimeTotal bare;
    TimeTotal open;
    for (auto _ : state) {
        bare.add([] { benchmark::DoNotOptimize(bareRead()); });
        Dataset dataset;
        dataset.setConnection(&connection());
        dataset.setCommandText(shortageText);
        open.add([&] { dataset.open(); });
    }
    state.counters["open_to_bare_read"] = open.nanoseconds() / bare.nanoseconds();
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

// The values that the four boxes and the two-column sort look at, copied out of the loaded list in its
// loaded order into plain vectors, as a hand-written program would hold them.
struct ShortageValues
{
    struct Numbers
    {
        std::vector<double> values;
        std::vector<char> nulls;
    };
    // Texts as collation keys, made once, as the dataset ranks a column's texts once at its first sort.
    struct Texts
    {
        std::vector<QString> texts;
        std::vector<QCollatorSortKey> keys;
        std::vector<char> nulls;
    };
    Numbers calculated, allowed, writtenOff;
    Texts type, designation;
};

const ShortageValues& shortageValues()
{
    static const ShortageValues values = [] {
        Dataset& d = loadedShortage();
        d.setSort({});
        d.setFiltered(false);
        const auto numbers = [&d](const QString& field) {
            const int f = d.fieldIndex(field);
            ShortageValues::Numbers column;
            for (int row = 0; row < d.recordCount(); ++row) {
                const QVariant value = d.valueAt(row, f);
                column.values.push_back(value.toDouble());
                column.nulls.push_back(value.isNull());
            }
            return column;
        };
        // The collation of the dataset's sort: Russian, ignoring case.
        QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const auto texts = [&](const QString& field) {
            const int f = d.fieldIndex(field);
            ShortageValues::Texts column;
            for (int row = 0; row < d.recordCount(); ++row) {
                const QVariant value = d.valueAt(row, f);
                column.texts.push_back(value.toString());
                column.keys.push_back(collator.sortKey(column.texts.back()));
                column.nulls.push_back(value.isNull());
            }
            return column;
        };
        return ShortageValues{numbers(u"Расч_Ост"_s), numbers(u"Допустимый_Остаток"_s),
                              numbers(u"Списано_за_Период"_s), texts(u"Тип_Оснастки"_s),
                              texts(u"Обозначение"_s)};
    }();
    return values;
}

// The four boxes written out by hand, with SQL's rule that a comparison with an empty value fails.
void handWrittenFilter(const ShortageValues& v, const shortage::FilterBoxes& boxes,
                       std::vector<uint32_t>& passed)
{
    passed.clear();
    const size_t rows = v.calculated.values.size();
    for (size_t row = 0; row < rows; ++row) {
        const bool calculatedNull = v.calculated.nulls[row];
        if (boxes.belowAllowed && (calculatedNull || v.allowed.nulls[row] ||
                                   !(v.calculated.values[row] - v.allowed.values[row] < 0)))
            continue;
        if (boxes.negative && (calculatedNull || !(v.calculated.values[row] < 0)))
            continue;
        if (boxes.withMovement && v.writtenOff.nulls[row])
            continue;
        if (boxes.withoutMovement && !v.writtenOff.nulls[row])
            continue;
        passed.push_back(uint32_t(row));
    }
}

// Ticking all four boxes of the shortage tab: one pass of the tab's filter text over the loaded rows
// (what the tab does once its boxes changed) against the hand-written loop over the same values.
// The boxes reach the loop opaque to the compiler, so that it cannot see that the last two contradict
// each other and drop the tests.
void BM_FilterFourConditions(benchmark::State& state)
{
    Dataset& d = loadedShortage();
    const ShortageValues& values = shortageValues();
    shortage::FilterBoxes boxes{true, true, true, true};
    const QString text = shortage::filterText(boxes);
    d.setFilterText(text);
    d.setFiltered(true);
    std::vector<uint32_t> passed;
    passed.reserve(values.calculated.values.size());
    TimeTotal filter;
    TimeTotal loop;
    for (auto _ : state) {
        state.SetIterationTime(filter.add([&] { d.setFilterText(text); }) / 1e9);
        loop.add([&] {
            benchmark::DoNotOptimize(boxes);
            handWrittenFilter(values, boxes, passed);
        });
    }
    if (size_t(d.recordCount()) != passed.size())
        state.SkipWithError("the filter and the loop kept different rows");
    state.counters["rows"] = double(passed.size());
    state.counters["loop_ms"] = loop.millisecondsPerRound(state);
    state.counters["filter_to_loop"] = filter.nanoseconds() / loop.nanoseconds();
    d.setFiltered(false);
}
BENCHMARK(BM_FilterFourConditions)->UseManualTime()->Unit(benchmark::kMillisecond);

// Nulls first, as the dataset sorts them ascending; then the collation keys.
int compareTexts(const ShortageValues::Texts& column, uint32_t a, uint32_t b)
{
    if (column.nulls[a] || column.nulls[b])
        return int(column.nulls[b]) - int(column.nulls[a]);
    return column.keys[a].compare(column.keys[b]);
}

void handWrittenSort(const ShortageValues& v, bool descending, std::vector<uint32_t>& rows)
{
    rows.resize(v.type.keys.size());
    std::iota(rows.begin(), rows.end(), 0u);
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
        if (const int byType = compareTexts(v.type, a, b))
            return byType < 0;
        const int byDesignation = compareTexts(v.designation, a, b);
        return descending ? byDesignation > 0 : byDesignation < 0;
    });
}

// Ctrl+click on a second title: type, then designation, the designation's direction alternating so
// that every round really reorders; against std::stable_sort of the row indices on the same texts.
// Both sides have their collation ready (the dataset's ranks from a first sort, the loop's keys made
// once): the first sort of a column is measured below.
void BM_SortTwoColumns(benchmark::State& state)
{
    Dataset& d = loadedShortage();
    const ShortageValues& values = shortageValues();
    const int type = d.fieldIndex(u"Тип_Оснастки"_s);
    const int name = d.fieldIndex(u"Обозначение"_s);
    const auto sortKeys = [&](bool descending) {
        return QList<Dataset::SortKey>{{type, Qt::AscendingOrder},
                                       {name, descending ? Qt::DescendingOrder : Qt::AscendingOrder}};
    };
    d.setSort(sortKeys(true));
    std::vector<uint32_t> rows;
    bool descending = false;
    TimeTotal sort;
    TimeTotal loop;
    for (auto _ : state) {
        descending = !descending;
        state.SetIterationTime(sort.add([&] { d.setSort(sortKeys(descending)); }) / 1e9);
        loop.add([&] { handWrittenSort(values, descending, rows); });
    }
    for (size_t position = 0; position < rows.size(); ++position) {
        if (d.textAt(int(position), type) != values.type.texts[rows[position]] ||
            d.textAt(int(position), name) != values.designation.texts[rows[position]]) {
            state.SkipWithError("the sort and the loop put the rows in different orders");
            break;
        }
    }
    state.counters["loop_ms"] = loop.millisecondsPerRound(state);
    state.counters["sort_to_stable_sort"] = sort.nanoseconds() / loop.nanoseconds();
    d.setSort({});
}
BENCHMARK(BM_SortTwoColumns)->UseManualTime()->Unit(benchmark::kMillisecond);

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
