/*
 * Checks that work given to inBackground runs on another thread, while the awaiting coroutine
 * resumes on the thread that started it, with the result moved across or the exception rethrown.
 */
#include "base/async/in_background.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QThread>
#include <stdexcept>

namespace tavirol {
namespace {

// Counts its copies: a large result must reach the awaiting thread without one.
struct Counted {
    // Shared by all instances, so the test sets it to zero before it starts the work.
    static inline int copies = 0;
    std::vector<int> payload;
    QThread* madeOn = nullptr;
    Counted() = default;
    Counted(const Counted& other) : payload(other.payload), madeOn(other.madeOn) { ++copies; }
    Counted(Counted&&) noexcept = default;
    // Deleted so that the assignment from co_await in resumedOn must move; a copy there would not
    // compile.
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) noexcept = default;
};

// The coroutine's own result is the thread it resumed on, so the awaited value leaves through out,
// which must outlive the task.
QCoro::Task<QThread*> resumedOn(QCoro::Task<Counted> task, Counted* out) {
    *out = co_await task;
    co_return QThread::currentThread();
}

TEST(InBackgroundTest, WorksOnAnotherThreadAndHandsTheResultBackWithoutACopy) {
    Counted::copies = 0;
    Counted result;
    QThread* const resumed = test::runTask(resumedOn(inBackground([] {
                                                         Counted c;
                                                         c.payload.assign(100000, 7);
                                                         c.madeOn = QThread::currentThread();
                                                         return c;
                                                     }),
                                                     &result));
    EXPECT_NE(result.madeOn, QThread::currentThread());
    EXPECT_EQ(resumed, QThread::currentThread());
    EXPECT_EQ(result.payload.size(), 100000u);
    EXPECT_EQ(Counted::copies, 0);
}

TEST(InBackgroundTest, AFailureOfTheWorkIsRethrownToTheAwaiter) {
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // as void.
    auto failing = inBackground([]() -> int { throw std::invalid_argument("not a dictionary answer"); });
    try {
        test::runTask(std::move(failing));
        FAIL() << "expected the failure";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "not a dictionary answer");
    }
}

}  // namespace
}  // namespace tavirol
