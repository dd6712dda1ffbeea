#pragma once
// Measures how long the event loop goes without turning while it runs: a 1 ms timer notes
// every turn, and the meter keeps the longest time between two of them. Create it before
// the loop runs and read it after.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

namespace tavirol::bench {

class UiGapMeter {
public:
    UiGapMeter() {
        sinceTurn_.start();
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            longestNs_ = std::max(longestNs_, sinceTurn_.nsecsElapsed());
            sinceTurn_.restart();
        });
        ticker_.start();
    }
    UiGapMeter(const UiGapMeter&) = delete;
    UiGapMeter& operator=(const UiGapMeter&) = delete;

    qint64 longestNs() const { return longestNs_; }
    // The same, counting the time since the last turn as well: work that ran without ever
    // letting the loop turn (a step that never waits) is a stall of its whole length.
    qint64 longestNsUntilNow() const { return std::max(longestNs_, sinceTurn_.nsecsElapsed()); }

private:
    QElapsedTimer sinceTurn_;
    QTimer ticker_;
    qint64 longestNs_ = 0;
};

}  // namespace tavirol::bench
