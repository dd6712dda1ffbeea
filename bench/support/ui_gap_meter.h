#pragma once
// Measures how long the event loop goes without turning while it runs: a 1 ms timer notes
// every turn, and the meter keeps the longest time between two of them. Create it before
// the loop runs and read it after. It also keeps the most processor time the thread used
// between two turns: the work of the longest step, whatever else the machine ran meanwhile
// (on a loaded machine the longest time holds waits for a processor as well).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace tavirol::bench {

class UiGapMeter {
public:
    UiGapMeter() {
        sinceTurn_.start();
        cpuAtTurn_ = threadCpuNs();
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            longestNs_ = std::max(longestNs_, sinceTurn_.nsecsElapsed());
            sinceTurn_.restart();
            const qint64 cpu = threadCpuNs();
            longestCpuNs_ = std::max(longestCpuNs_, cpu - cpuAtTurn_);
            cpuAtTurn_ = cpu;
        });
        ticker_.start();
    }
    UiGapMeter(const UiGapMeter&) = delete;
    UiGapMeter& operator=(const UiGapMeter&) = delete;

    qint64 longestNs() const { return longestNs_; }
    // The same, counting the time since the last turn as well: work that ran without ever
    // letting the loop turn (a step that never waits) is a stall of its whole length.
    qint64 longestNsUntilNow() const { return std::max(longestNs_, sinceTurn_.nsecsElapsed()); }
    // The most processor time of the thread between two turns, the time since the last
    // turn counted.
    qint64 longestCpuNsUntilNow() const { return std::max(longestCpuNs_, threadCpuNs() - cpuAtTurn_); }

private:
    static qint64 threadCpuNs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    QElapsedTimer sinceTurn_;
    QTimer ticker_;
    qint64 longestNs_ = 0;
    qint64 cpuAtTurn_ = 0;
    qint64 longestCpuNs_ = 0;
};

}  // namespace tavirol::bench
