// The shortage tab on the 100,000-item database, as a user meets it: loading the list (against a bare
// forward-only read of the same view), ticking a filter box, sorting by a column title, moving the
// current row with its counters, and painting one screenful of the tab.

#include "large_database.h"
#include "no_requests.h"

#include "requests/requestoperations.h"
#include "session/unit1.h"
#include "shortage/shortagetab.h"
#include "widget_main.h"

#include <QApplication>
#include <QCheckBox>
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

// The tab only reaches the request tab when rows are added, which is not measured here.

NoRequests& requests()
{
    static NoRequests r;
    return r;
}

// A tab as the main window shows it: created, reset for the start, on screen at about 1200 × 700.
std::unique_ptr<ShortageTab> shownTab()
{
    auto tab = std::make_unique<ShortageTab>(connection(), requests());
    TTek_polz planner;
    planner.Призн_ОПП = true; // every workshop: all 100,000 rows
    tab->setUpForUser(planner);
    tab->resize(1200, 700);
    tab->show();
    QCoreApplication::processEvents();
    return tab;
}

// Loaded at its first use and deleted at the end of main: a static tab would be destroyed after the
// QApplication, which crashes the exit.
std::unique_ptr<ShortageTab> sharedTab;

ShortageTab& loadedTab()
{
    if (!sharedTab) {
        sharedTab = shownTab();
        sharedTab->BitBtn_zag_defClick();
        QCoreApplication::processEvents();
    }
    return *sharedTab;
}

double bareReadMilliseconds()
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q = connection().openQuery(shortageText);
    const int columns = q.record().count();
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_BareQueryRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareReadMilliseconds());
}
BENCHMARK(BM_BareQueryRead)->Unit(benchmark::kMillisecond);

// "Загрузить данные" up to the repainted window with its rows on screen.
void BM_Load(benchmark::State& state)
{
    double bare = 0;
    double loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tab = shownTab();
        bare += bareReadMilliseconds();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        tab->BitBtn_zag_defClick();
        QCoreApplication::processEvents();
        loaded += double(timer.nsecsElapsed()) / 1e6;
        state.counters["rows"] = double(tab->MemTableEh_Def.recordCount());

        state.PauseTiming();
        tab.reset();
        state.ResumeTiming();
    }
    state.counters["ratio_to_bare_read"] = loaded / bare;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(5);

// One click on "Расчетный остаток меньше Допустимого", ticking and unticking in turn, with the
// window repainted.
void BM_FilterBoxClick(benchmark::State& state)
{
    ShortageTab& tab = loadedTab();
    for (auto _ : state) {
        tab.findChild<QCheckBox*>(u"CheckBox_R_dop"_s)->click();
        QCoreApplication::processEvents();
        state.counters["rows"] = double(tab.MemTableEh_Def.recordCount());
    }
    if (tab.findChild<QCheckBox*>(u"CheckBox_R_dop"_s)->isChecked())
        tab.findChild<QCheckBox*>(u"CheckBox_R_dop"_s)->click();
}
BENCHMARK(BM_FilterBoxClick)->Unit(benchmark::kMillisecond);

// A click on the title "Оснастка|Обозначение" (ascending and descending in turn), repainted.
void BM_SortByTitle(benchmark::State& state)
{
    ShortageTab& tab = loadedTab();
    const int field = tab.MemTableEh_Def.fieldIndex(u"Обозначение"_s);
    for (auto _ : state) {
        tab.findChild<DataGrid*>(u"DBGridEh_def"_s)->sortByTitle(field, false);
        QCoreApplication::processEvents();
    }
    tab.MemTableEh_Def.setSort({});
}
BENCHMARK(BM_SortByTitle)->Unit(benchmark::kMillisecond);

// The counters alone, and a move of the current row that updates them (and scrolls the grid).
void BM_CounterUpdate(benchmark::State& state)
{
    ShortageTab& tab = loadedTab();
    for (auto _ : state)
        tab.MemTableEh_DefAfterScroll();
}
BENCHMARK(BM_CounterUpdate)->Unit(benchmark::kMicrosecond);

void BM_MoveRowWithCounters(benchmark::State& state)
{
    ShortageTab& tab = loadedTab();
    const int count = tab.MemTableEh_Def.recordCount();
    int position = 0;
    for (auto _ : state) {
        position = (position + 7919) % count;
        tab.MemTableEh_Def.setCurrentRow(position);
    }
}
BENCHMARK(BM_MoveRowWithCounters)->Unit(benchmark::kMicrosecond);

// One screenful of the tab with its coloured cells.
void BM_PaintScreenful(benchmark::State& state)
{
    ShortageTab& tab = loadedTab();
    for (auto _ : state)
        benchmark::DoNotOptimize(tab.grab());
}
BENCHMARK(BM_PaintScreenful)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv, [] { sharedTab.reset(); });
}
