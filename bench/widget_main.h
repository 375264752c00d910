#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// The main function of a benchmark program that needs widgets: the offscreen platform, one
// application for the whole run. `beforeExit` deletes what the benchmarks kept between runs (a tab,
// a window), which must go before the application does.
inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (beforeExit)
        beforeExit();
    benchmark::Shutdown();
    return 0;
}
