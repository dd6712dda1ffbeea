// Keyed providers: a value per key, kept until invalidated, recomputed and signalled on
// invalidation, emptied by the provider reset.
#include "base/di/action_pod_family.h"
#include "base/di/pod_family.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace tavirol;

namespace {

// Both maps sit at namespace scope because the families below are built once per process and their
// compute functions reach the maps without a capture.
std::map<QString, int> computed;  // how often each key was computed
std::map<QString, int> source;    // what each key reads

// Counting comes before the read, so an unchanged count proves that a value was kept. Reading
// source with operator[] inserts 0 for an unknown key, so a forgotten entry shows up as 0 and not
// as an error.
const PodFamily<QString, int> lengthFamily([](const QString& key) {
    ++computed[key];
    return source[key];
});

// Waiting on a one-shot timer suspends each load, so nothing finishes until the event loop turns
// and the loading state can be observed. The source map is read after the wait: a load answers
// with what the map holds when the timer has fired, not when the load began.
const FuturePodFamily<int, QString> slowFamily([](int key) -> QCoro::Task<QString> {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    if (key < 0) throw std::runtime_error("negative key");
    co_return QString::number(source[QString::number(key)]);
});

// Turns the event loop until the condition holds. The condition is checked first, so one that is
// already true runs no events. After five seconds it returns without reporting anything, which
// leaves it to the expectations that follow to notice.
void pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Clears only the two maps. The families outlive a test and may still hold values from an earlier
// one, so each test works on keys of its own.
class PodFamilyTest : public ::testing::Test {
protected:
    void SetUp() override {
        computed.clear();
        source.clear();
    }
};

}  // namespace

TEST_F(PodFamilyTest, KeepsOneValuePerKeyUntilThatKeyIsInvalidated) {
    source["a"] = 1;
    source["b"] = 2;
    EXPECT_EQ(lengthFamily("a"), 1);
    EXPECT_EQ(lengthFamily("b"), 2);
    source["a"] = 10;
    source["b"] = 20;
    EXPECT_EQ(lengthFamily("a"), 1) << "kept until invalidated";

    int aSignals = 0, bSignals = 0;
    auto subA = lengthFamily.listen("a", [&] { ++aSignals; });
    auto subB = lengthFamily.listen("b", [&] { ++bSignals; });
    // The listener makes this recompute at once: one computation from the first read plus this one
    // gives the count of 2. The changed source of "b" stays unseen, since only "a" was
    // invalidated.
    lengthFamily.invalidate("a");
    EXPECT_EQ(aSignals, 1);
    EXPECT_EQ(bSignals, 0) << "other keys are not signalled";
    EXPECT_EQ(computed["a"], 2) << "recomputed at the invalidation";
    EXPECT_EQ(lengthFamily("a"), 10);
    EXPECT_EQ(lengthFamily("b"), 2);
    EXPECT_EQ(computed["a"], 2);

    // Resetting the handle ends the subscription, so the next invalidation leaves aSignals at 1.
    subA.reset();
    lengthFamily.invalidate("a");
    EXPECT_EQ(aSignals, 1) << "an ended subscription hears nothing";
    EXPECT_EQ(lengthFamily.listenerCount("a"), 0u);
}

TEST_F(PodFamilyTest, ListenerMayReadTheFreshValueAndResetEmptiesTheFamily) {
    source["k"] = 5;
    int seen = -1;
    // Reading the family from inside its own callback requires the new value to be stored before
    // listeners are signalled. The start value of -1 tells a missing signal from a computed
    // number.
    auto sub = lengthFamily.listen("k", [&] { seen = lengthFamily("k"); });
    lengthFamily.invalidate("k");
    EXPECT_EQ(seen, 5) << "a listened key is computed at the invalidation even when never read";

    // The override wins even over the 5 already kept for "k".
    lengthFamily.overrideWith([](const QString&) { return 99; });
    EXPECT_EQ(lengthFamily("k"), 99);
    PodRegistry::resetAll();
    // Asked before the next read, because that read creates the value again.
    EXPECT_FALSE(lengthFamily.isCreated("k"));
    EXPECT_EQ(lengthFamily("k"), 5) << "the reset drops the override";
    EXPECT_EQ(lengthFamily.listenerCount("k"), 1u) << "listeners belong to their subscriptions";
}

TEST_F(PodFamilyTest, FutureFamilyLoadsKeepsTheValueWhileReloadingAndSignalsTheEnd) {
    source["1"] = 7;
    int heard = 0;
    auto sub = slowFamily.listen(1, [&] { ++heard; });
    // The first read starts the load and returns a snapshot without waiting.
    auto first = slowFamily(1);
    EXPECT_TRUE(first.loading);
    EXPECT_EQ(first.valueOr("none"), "none");
    pumpUntil([] { return !slowFamily(1).loading; });
    EXPECT_EQ(slowFamily(1).valueOr("none"), "7");
    // Only the end of the load has signalled so far. The invalidation below signals at once (2)
    // and the end of the reload once more (3).
    EXPECT_EQ(heard, 1);

    source["1"] = 8;
    slowFamily.invalidate(1);
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(slowFamily(1).loading);
    EXPECT_EQ(slowFamily(1).value, QString("7")) << "the previous value stays while reloading";
    pumpUntil([] { return !slowFamily(1).loading; });
    EXPECT_EQ(slowFamily(1).valueOr("none"), "8");
    EXPECT_EQ(heard, 3);
}

TEST_F(PodFamilyTest, FutureFamilyFailureAndOvertakenLoads) {
    // The condition's own first read starts the load for -1, and the exception thrown after the
    // wait ends it as an error state.
    pumpUntil([] { return !slowFamily(-1).loading; });
    EXPECT_TRUE(slowFamily(-1).hasError());
    EXPECT_EQ(slowFamily(-1).valueOr("fallback"), "fallback");

    // Two invalidations in a row: only the newest load's answer is kept.
    source["2"] = 1;
    (void)slowFamily(2);
    source["2"] = 2;
    slowFamily.invalidate(2);
    source["2"] = 3;
    slowFamily.invalidate(2);
    pumpUntil([] { return !slowFamily(2).loading; });
    EXPECT_EQ(slowFamily(2).valueOr("none"), "3");

    // A load still running at the reset does not write into the next test's family.
    (void)slowFamily(4);
    PodRegistry::resetAll();
    EXPECT_FALSE(slowFamily.isCreated(4));
    // a fixed number of turns of the event loop: the old load's answer must not land in them
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(slowFamily.isCreated(4));
}

TEST_F(PodFamilyTest, FutureFamilyDisposalWhenTheLastListenerLeaves) {
    static const auto compute = [](int key) -> QCoro::Task<QString> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        co_await timer;
        co_return QString::number(key);
    };
    // Families live as long as the program, as providers do.
    static const FuturePodFamily<int, QString> kept(compute, FamilyDisposal::keep);
    static const FuturePodFamily<int, QString> unlessLoaded(compute, FamilyDisposal::autoDisposeUnlessLoaded);
    static const FuturePodFamily<int, QString> always(compute, FamilyDisposal::autoDispose);
    // The two flags are what isCreated must answer after the last listener left, first for a
    // finished load and then for a running one.
    struct Case {
        const FuturePodFamily<int, QString>* family;
        bool keptWhenLoaded;
        bool keptWhileLoading;
    };
    for (const auto& [family, keptWhenLoaded, keptWhileLoading] :
         {Case{&kept, true, true}, Case{&unlessLoaded, true, false}, Case{&always, false, false}}) {
        {
            // The inner block decides when the only listener leaves: its closing brace destroys
            // the subscription, so isCreated is asked outside it.
            auto sub = family->listen(1, [] {});
            (void)(*family)(1);
            pumpUntil([&] { return !(*family)(1).loading; });
        }
        EXPECT_EQ(family->isCreated(1), keptWhenLoaded);
        {
            // No event loop turn happens before this block ends, so the timer cannot have fired
            // and key 2 is still loading when its listener leaves.
            auto sub = family->listen(2, [] {});
            (void)(*family)(2);
        }
        EXPECT_EQ(family->isCreated(2), keptWhileLoading);
    }
}

TEST_F(PodFamilyTest, ActionFamilyRunsOnEveryReadAndResetDropsTheOverride) {
    static std::vector<QString> ran;
    static const ActionPodFamily<QString, QString> echo([](QString key) -> QCoro::Task<QString> {
        ran.push_back(key);
        co_return key + QStringLiteral("!");
    });
    // The vector is static like the family that writes to it, so it must be emptied by hand if the
    // test runs again in the same process.
    ran.clear();
    const auto runOnce = [](QString key) { return test::runTask(echo(std::move(key))); };
    EXPECT_EQ(runOnce("a"), "a!");
    EXPECT_EQ(runOnce("a"), "a!");
    EXPECT_EQ(ran, (std::vector<QString>{"a", "a"})) << "nothing is kept: each read runs the action";

    echo.overrideWith([](QString key) -> QCoro::Task<QString> { co_return key + QStringLiteral("?"); });
    EXPECT_EQ(runOnce("b"), "b?");
    EXPECT_EQ(ran.size(), 2u) << "the override runs instead";
    PodRegistry::resetAll();
    EXPECT_EQ(runOnce("b"), "b!") << "the reset drops the override";
}
