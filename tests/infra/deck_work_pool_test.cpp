/*
 * Checks the shared deck worker pool in two ways: where work runs and how its result or exception
 * comes back, and in which order queued work is taken. The first test awaits inDeckWorker through
 * test::runTask and compares the worker's thread and nice value with the caller's. The second
 * narrows the pool to one thread, so that queue order becomes visible, and puts the old limit back
 * because the pool outlives the test.
 */
#include "base/async/deck_work_pool.h"
#include "base/async/in_background.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <stdexcept>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tavirol {
namespace {

// The calling thread's nice value (0 where threads have none of their own).
int deckWorkTestNice() {
#if defined(Q_OS_LINUX)
    // Linux keeps a nice value per thread, so the thread id is passed; the process id would answer
    // for the main thread.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
#else
    return 0;
#endif
}

struct RanOn {
    QThread* thread = nullptr;
    int nice = 0;
};

// Tells both where the work ran, through out, and where its awaiter continued, through the return
// value. out must outlive the task.
QCoro::Task<QThread*> deckWorkResumedOn(QCoro::Task<RanOn> task, RanOn* out) {
    *out = co_await task;
    co_return QThread::currentThread();
}

TEST(DeckWorkPoolTest, DeckWorkRunsOffTheCallerBelowItsPriorityAndHandsItsResultBack) {
    RanOn ran;
    QThread* const resumed = test::runTask(deckWorkResumedOn(inDeckWorker([] {
                                                                 return RanOn{QThread::currentThread(), deckWorkTestNice()};
                                                             }),
                                                             &ran));
    EXPECT_NE(ran.thread, QThread::currentThread());
    EXPECT_EQ(resumed, QThread::currentThread());
#if defined(Q_OS_LINUX)
    // A higher nice value means a lower priority, and 19 is the highest there is: a caller already
    // at 19 leaves nothing to compare.
    if (deckWorkTestNice() < 19) EXPECT_GT(ran.nice, deckWorkTestNice());
#endif
    // With 8 ideal threads the bound is 7; with 1 it stays 1 instead of falling to 0.
    EXPECT_LE(deckWorkPool().maxThreadCount(), std::max(1, QThread::idealThreadCount() - 1));

    auto failing = inDeckWorker([]() -> int { throw std::invalid_argument("the deck could not be read"); });
    try {
        test::runTask(std::move(failing));
        FAIL() << "expected the failure";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "the deck could not be read");
    }
}

// Work queued "when idle" (freeing a replaced deck) lets the deck work queued after it go
// first: a reload right after a load does not wait for the old deck's freeing.
TEST(DeckWorkPoolTest, WorkQueuedWhenIdleLetsLaterDeckWorkGoFirst) {
    QThreadPool& pool = deckWorkPool();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore gate;
    QMutex lock;
    QStringList order;
    const auto note = [&](const QString& what) {
        QMutexLocker locked(&lock);
        order << what;
    };
    // Occupies the only thread until the gate opens, so the three jobs below are all queued before
    // one of them can start.
    [[maybe_unused]] auto busy = deckWork([&] { gate.acquire(); });
    deckWorkWhenIdle([&] { note(QStringLiteral("free the old deck")); });
    [[maybe_unused]] auto load = deckWork([&] { note(QStringLiteral("read the deck")); });
    [[maybe_unused]] auto plan = deckWork([&] { note(QStringLiteral("plan a lesson")); });
    gate.release();
    // The jobs hold references to locals of this test, and order is read below without the lock,
    // so the pool has to be empty first.
    ASSERT_TRUE(pool.waitForDone(30'000));
    pool.setMaxThreadCount(threads);
    EXPECT_EQ(order, QStringList({QStringLiteral("read the deck"), QStringLiteral("plan a lesson"),
                                  QStringLiteral("free the old deck")}));
}

}  // namespace
}  // namespace tavirol
