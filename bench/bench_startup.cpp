// Start-up on the 100,000-item database as its administrator "benchmark", who sees all 20,000
// requests: the steps the program runs from the user check to the main window shown and painted with
// the request list, against the sum of two parts measured alone in the same rounds: the request list's
// statement read through the program's Connection, and a bare QMainWindow of the same size shown and
// painted. The QApplication exists before both sides, as it does in a process that has just started.

#include "large_database.h"
#include "time_total.h"

#include "app/form_gl.h"
#include "app/startup.h"
#include "requests/requeststab.h"
#include "ui/messages.h"
#include "ui/services.h"
#include "widget_main.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QString requestListText = u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s;

// A message box would stop the run: its text is kept instead, and the benchmark fails with it.
class KeptMessages final : public Messages
{
public:
    QMessageBox::StandardButton show(const Message& message) override
    {
        texts.append(message.text);
        return QMessageBox::Ok;
    }
    QStringList texts;
};

// Notes the first paint of a window that the event loop delivers.
class PaintWatch final : public QObject
{
public:
    explicit PaintWatch(QWidget& window) : m_window(window) { window.installEventFilter(this); }
    ~PaintWatch() override { m_window.removeEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget& m_window;
    bool m_painted = false;
};

// Shows the window and runs the event loop until it has been exposed and painted; false when that
// never happens.
bool showUntilPainted(QWidget& window)
{
    const PaintWatch watch(window);
    window.show();
    const QDeadlineTimer deadline(10'000);
    while (!watch.painted() && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return watch.painted();
}

struct StartupResult
{
    int status = -1;
    bool painted = false;
    int requests = 0;
    QSize windowSize;
};

StartupResult startUp()
{
    StartupResult result;
    StartupEnvironment environment;
    environment.loginName = [](bool* ok) {
        *ok = true;
        return u"benchmark"_s;
    };
    environment.openUserCheckConnection = [](const QString&) { return openLargeDatabase(); };
    environment.openMainConnection = [](const QString&) { return openLargeDatabase(); };
    environment.developerLogin = u"developer"_s;
    environment.eventLoop = [&result](TForm_GL& mainWindow) {
        result.painted = showUntilPainted(mainWindow);
        result.requests = mainWindow.TabSheet_za()->MemTableEh_za.recordCount();
        result.windowSize = mainWindow.size();
        return 0;
    };
    result.status = runProgram(environment);
    return result;
}

qint64 readRequestList(Connection& connection)
{
    QSqlQuery q = connection.openQuery(requestListText);
    const int columns = q.record().count();
    qint64 rows = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

bool showBareWindow(const QSize& size)
{
    QMainWindow window;
    window.resize(size);
    return showUntilPainted(window);
}

void BM_Startup(benchmark::State& state)
{
    largeDatabasePath(); // generated before the first round when missing
    KeptMessages kept;
    const ScopedServices services({.messages = &kept});
    const std::unique_ptr<Connection> connection = openLargeDatabase();
    TimeTotal startup;
    TimeTotal listRead;
    TimeTotal bareWindow;
    StartupResult result;
    qint64 listed = 0;
    bool barePainted = true;
    for (auto _ : state) {
        state.SetIterationTime(startup.add([&] { result = startUp(); }) / 1e9);
        listRead.add([&] { listed = readRequestList(*connection); });
        bareWindow.add([&] { barePainted = showBareWindow(result.windowSize) && barePainted; });
        // Windows that start-up left for deletion go before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!kept.texts.isEmpty())
        state.SkipWithError(kept.texts.first().toStdString().c_str());
    else if (result.status != 0 || !result.painted || !barePainted)
        state.SkipWithError("a window was not shown and painted");
    else if (result.requests != listed)
        state.SkipWithError("the request list does not hold every request");
    state.counters["requests"] = double(listed);
    state.counters["list_read_ms"] = listRead.millisecondsPerRound(state);
    state.counters["bare_window_ms"] = bareWindow.millisecondsPerRound(state);
    state.counters["startup_to_parts"] =
        startup.nanoseconds() / (listRead.nanoseconds() + bareWindow.nanoseconds());
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
