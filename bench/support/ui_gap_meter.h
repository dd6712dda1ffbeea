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

private:
    QElapsedTimer sinceTurn_;
    QTimer ticker_;
    qint64 longestNs_ = 0;
};

}  // namespace tavirol::bench
