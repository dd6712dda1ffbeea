#pragma once
// Suspends a coroutine for at least a given time. The timer is precise: Qt's default coarse
// timers may fire up to 5 % early, which shortens waits that callers count on (a retry after
// a server failure, for one).
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTimer>

#include <chrono>

namespace tavirol {

inline QCoro::Task<void> sleepAtLeast(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Suspends a coroutine until the event loop has turned once (what was queued meanwhile runs
// first): long work on the interface thread, split into steps with this between them, never
// holds the interface for more than one step.
inline QCoro::Task<void> nextEventLoopTurn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

}  // namespace tavirol
