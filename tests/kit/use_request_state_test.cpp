// The request holder: its states through success and failure, and failures of every step
// ending in the error callback.
#include "base/errors/app_error.h"
#include "shared/helpers/use_request_state.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Runs the request holder with a request that doubles its number, and logs what the callbacks
// receive. A fetch calls beforeFetch, turns loading on, awaits the request and passes the result
// to onSuccess. A failure in any of these steps ends in onError and does not reach the caller.
struct Log {
    QStringList errors;
    QList<bool> loading;
    QList<int> successes;
};

// The callbacks keep a reference to the log, so it must outlive the holder. The two last arguments
// choose a step to fail: a throwing before, or an onSuccess that throws.
UseRequestState<int, int> holder(Log& log, std::function<void()> before = {}, bool failOnSuccess = false) {
    // Captures nothing and takes n by value, so resuming after the timer does not depend on the
    // lambda object.
    auto request = [](int n) -> QCoro::Task<int> {
        QTimer t;
        t.setSingleShot(true);
        t.start(5);
        // A real suspension: fetch returns to the test while the request is pending, which lets
        // the test see isLoading() as true.
        co_await t;
        // A negative number picks the failing path: 4 gives 8, -1 throws.
        if (n < 0) throw AppError(QStringLiteral("auth.errors.wrongPassword"));
        co_return n * 2;
    };
    return UseRequestState<int, int>(
        request, {.onError = [&log](const QString& e) { log.errors << e; },
                  .beforeFetch = std::move(before),
                  .onSuccess =
                      [&log, failOnSuccess](const int& r) {
                          if (failOnSuccess) throw AppError(QStringLiteral("saving failed"));
                          log.successes << r;
                      },
                  .onLoadingChanged = [&log](bool l) { log.loading << l; }});
}

TEST(UseRequestStateTest, SuccessFailureAndSuccessAgain) {
    Log log;
    auto state = holder(log);
    EXPECT_FALSE(state.isLoading());
    auto run = state.fetch(4);
    EXPECT_TRUE(state.isLoading());  // while the request runs
    test::runTask(std::move(run));
    EXPECT_EQ(state.result(), 8);
    EXPECT_EQ(log.successes, QList<int>{8});

    test::runTask(state.fetch(-1));
    // The failed run also drops the 8 left by the run before it.
    EXPECT_EQ(state.result(), std::nullopt);
    EXPECT_EQ(state.errorText(), "auth.errors.wrongPassword");
    EXPECT_EQ(log.errors, QStringList{"auth.errors.wrongPassword"});

    auto again = state.fetch(1);
    EXPECT_TRUE(state.errorText().isEmpty());  // cleared at the start of the run
    test::runTask(std::move(again));
    EXPECT_EQ(state.result(), 2);
    // Each of the three runs adds one true and one false, the failed one included.
    EXPECT_EQ(log.loading, (QList<bool>{true, false, true, false, true, false}));
}

TEST(UseRequestStateTest, FailuresOfBeforeFetchAndOnSuccessEndInTheErrorCallback) {
    Log log;
    int requests = 0;
    auto before = holder(log, [&] {
        ++requests;
        throw AppError(QStringLiteral("not now"));
    });
    EXPECT_NO_THROW(test::runTask(before.fetch(3)));
    EXPECT_EQ(log.errors, QStringList{"not now"});
    EXPECT_FALSE(before.isLoading());
    EXPECT_TRUE(log.loading.isEmpty());  // the request never started
    EXPECT_EQ(before.result(), std::nullopt);

    Log log2;
    auto success = holder(log2, {}, true);
    // The request itself succeeds with 6; onSuccess then throws before it logs the number.
    EXPECT_NO_THROW(test::runTask(success.fetch(3)));
    EXPECT_EQ(success.result(), std::nullopt);  // cleared by the failure
    EXPECT_EQ(log2.errors, QStringList{"saving failed"});
    EXPECT_FALSE(success.isLoading());
}

}  // namespace
}  // namespace tavirol
