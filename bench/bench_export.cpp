// "Экспорт в Excel" of the loaded shortage list on the 100,000-item database: every row, every
// visible column, the two-level titles and the cell colours, written to an xlsx file.

#include "large_database.h"
#include "no_requests.h"

#include "requests/requestoperations.h"
#include "session/unit1.h"
#include "shortage/shortagetab.h"
#include "ui/gridexport.h"
#include "widget_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The thread's CPU time is the figure: the machines are shared, and the export runs on this thread
// from the first row to the packed file. The wall time is given beside it.
void BM_ExportShortageList(benchmark::State& state)
{
    auto connection = openLargeDatabase();
    NoRequests requests;
    auto tab = std::make_unique<ShortageTab>(*connection, requests);
    TTek_polz planner;
    planner.Призн_ОПП = true; // every workshop: all 100,000 rows
    tab->setUpForUser(planner);
    tab->resize(1200, 700);
    tab->show();
    tab->BitBtn_zag_defClick();
    QCoreApplication::processEvents();
    const DataGrid& grid = *tab->findChild<DataGrid*>(u"DBGridEh_def"_s);
    const GridExport exporter(grid); // with the tab's colours, which the grid paints

    QTemporaryDir folder;
    const QString path = folder.filePath(u"Дефицит.xlsx"_s);
    const int rows = tab->MemTableEh_Def.recordCount();

    double wallSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        exporter.write(path, u"Дефицит"_s, GridExport::Rows::All);
        wallSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["rows"] = rows;
    state.counters["export_rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["wall_seconds"] = wallSeconds / double(state.iterations());
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_ExportShortageList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
