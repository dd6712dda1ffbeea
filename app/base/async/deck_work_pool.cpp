#include "base/async/deck_work_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#if defined(Q_OS_LINUX) || defined(Q_OS_ANDROID)
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tavirol {

namespace {

// How far below the interface thread the deck work runs (the usual step of background work).
constexpr int kDeckWorkNiceStep = 10;

}  // namespace

QThreadPool& deckWorkPool() {
    static QThreadPool pool;
    static const bool configured = [] {
        // One core stays free for the interface thread: on a machine of two cores the deck
        // work takes one at most, so that a timer or a touch never waits for a core.
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
#if !defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
        pool.setThreadPriority(QThread::LowPriority);
#endif
        // Like the shared pool, its work ends before the application object goes.
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    (void)configured;
    return pool;
}

void deckWorkWhenIdle(std::function<void()> work) {
    // Queued behind every task of the default priority, which the pool starts first.
    deckWorkPool().start(
        [work = std::move(work)] {
            lowerDeckWorkThread();
            work();
        },
        -1);
}

void lowerDeckWorkThread() {
#if defined(Q_OS_LINUX) || defined(Q_OS_ANDROID)
    // There a thread's share of the cores follows its own nice value (the thread priorities
    // of QThread do nothing under the default scheduler). A thread may raise its nice value
    // but not lower it again, so this pool's threads keep it for life.
    thread_local const bool lowered = [] {
        const auto self = static_cast<id_t>(gettid());
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, self);
        if (errno != 0) return false;
        return setpriority(PRIO_PROCESS, self, std::min(19, current + kDeckWorkNiceStep)) == 0;
    }();
    (void)lowered;
#endif
}

}  // namespace tavirol
