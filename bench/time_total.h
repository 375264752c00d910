#pragma once

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <utility>

// The time a piece of work took over all the rounds of a benchmark. A figure is the ratio of two
// totals whose work runs one after the other in every round: the machine is shared, so absolute
// times drift from run to run, but the load of the moment weighs on both sides alike. A goal in
// absolute time is read from the thread's CPU time, which the other processes do not inflate.
class TimeTotal
{
public:
    // Runs the work, adds its time and returns its wall time in nanoseconds (for
    // State::SetIterationTime).
    template <typename Work> double add(Work&& work)
    {
        const double cpuStart = threadCpuNanoseconds();
        QElapsedTimer timer;
        timer.start();
        std::forward<Work>(work)();
        const double elapsed = double(timer.nsecsElapsed());
        m_cpuNanoseconds += threadCpuNanoseconds() - cpuStart;
        m_nanoseconds += elapsed;
        return elapsed;
    }

    double nanoseconds() const { return m_nanoseconds; }
    double millisecondsPerRound(const benchmark::State& state) const
    {
        return m_nanoseconds / 1e6 / double(state.iterations());
    }
    double cpuMillisecondsPerRound(const benchmark::State& state) const
    {
        return m_cpuNanoseconds / 1e6 / double(state.iterations());
    }

private:
    static double threadCpuNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
    }

    double m_nanoseconds = 0;
    double m_cpuNanoseconds = 0;
};
