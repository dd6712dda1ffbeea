// The streak-freeze host: when a check starts, how it spends freezes, plans again after a
// refusal, offers a repair (once a day per gap, never after "new"), tries the repair by
// lessons (throttled), and keeps to one check per process.
#include "features/streak_freeze/streak_freeze_host.h"

#include "fake_streak_freeze.h"
#include "base/time/clock.h"
#include "platform/key_value_store.h"
#include "shared/extensions/date_time_x.h"
#include "support/fake_key_value_store.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// The balance of 1000 covers the freeze price of 200 and the default repair price of 500.
StreakFreezeStatus statusWith(std::int64_t held, std::int64_t repairPrice = 500, std::int64_t repairLessons = 3) {
    StreakFreezeStatus s;
    s.enabled = true;
    s.held = held;
    s.maxHeld = 2;
    s.balance = 1000;
    s.price = 200;
    s.repairPrice = repairPrice;
    s.repairLessons = repairLessons;
    return s;
}

class StreakFreezeHostTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        clockPod.overrideWith(clock);
        keyValueStorePod.overrideWith(store);
        streakFreezeActionsPod.overrideWith(actions);
        streakFreezePagesPod.overrideWith(pages);
        streakFreezeSoundPod.overrideWith(sound);
        today = DateTimeX::calendarDayNumber(clock->now());
        // A streak of three days, then a missed day before today.
        actions->studied = {today - 4, today - 3, today - 2};
        actions->currentStatus = statusWith(0);
    }

    // Runs a check to its end. The lambda reads mounted each time it is called, so a test can take
    // the host away in the middle of a check.
    void check() {
        runTask(StreakFreezeChecker::check(streakFreezeCheckerPod.get(), [this] { return mounted; }));
    }
    // Runs the event loop until done() holds or the time is up. Running out of time is not an
    // error here, so callers check the result themselves.
    static void pumpUntil(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<std::int64_t> gap() const { return {today - 1}; }
    // The key names the first missed day, so a gap that grows keeps its key.
    QString gapKey() const { return StreakFreezeChecker::repairKey(today - 1); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        Instant::fromDateTime(QDateTime(QDate(2027, 9, 16), QTime(10, 0), Qt::LocalTime)));
    std::shared_ptr<FakeKeyValueStore> store = std::make_shared<FakeKeyValueStore>();
    std::shared_ptr<FakeStreakFreezeActions> actions = std::make_shared<FakeStreakFreezeActions>();
    std::shared_ptr<FakeStreakFreezePages> pages = std::make_shared<FakeStreakFreezePages>();
    std::shared_ptr<FakeStreakFreezeSound> sound = std::make_shared<FakeStreakFreezeSound>();
    // Set once from the clock and not moved by advanceSeconds(), so a day later the current day is
    // today + 1.
    std::int64_t today = 0;
    bool mounted = true;
};

using Shown = FakeStreakFreezePages::Shown;

TEST_F(StreakFreezeHostTest, HeldFreezesAreSpentAndOnlyASavingUseShowsTheSavedPage) {
    actions->currentStatus = statusWith(2);
    check();
    EXPECT_EQ(actions->lastUseDays, gap());
    ASSERT_EQ(pages->shown.size(), 1u);
    EXPECT_EQ(pages->shown[0], (Shown{StreakFreezePageNames::saved, {today - 1}, false, 0}));
    EXPECT_EQ(sound->plays, 1);

    // The backend froze nothing new: no page, no sound.
    actions->onUse = [](const std::vector<std::int64_t>&) { return std::vector<std::int64_t>{}; };
    check();
    // The second use was tried, so it is the empty answer that keeps the page away.
    EXPECT_EQ(actions->uses, 2);
    EXPECT_EQ(pages->shown.size(), 1u);
    EXPECT_EQ(sound->plays, 1);

    // Another refusal than "no freezes" ends the check silently.
    actions->onUse = [](const std::vector<std::int64_t>&) -> std::vector<std::int64_t> {
        throw StreakFreezeError(StreakFreezeFailure::useFreezes, 0, 0);
    };
    check();
    EXPECT_EQ(pages->shown.size(), 1u);
    // The flag must fall on this path too, or later checks would return at once.
    EXPECT_FALSE(streakFreezeCheckerPod().isRunning());
}

TEST_F(StreakFreezeHostTest, NoFreezesPlansAgainWithNoneHeldAndOffersTheRepair) {
    actions->currentStatus = statusWith(2);
    actions->onUse = [](const std::vector<std::int64_t>&) -> std::vector<std::int64_t> {
        throw StreakFreezeError(StreakFreezeFailure::noFreezes, 0, 0);
    };
    check();
    // One use only: the second plan assumes no freezes held, so it turns to the repair instead of
    // trying to spend again.
    EXPECT_EQ(actions->uses, 1);
    ASSERT_EQ(pages->shown.size(), 1u);
    EXPECT_EQ(pages->shown[0], (Shown{StreakFreezePageNames::repair, {today - 1}, false, 3}));
    EXPECT_EQ(actions->repairsByLessons, 0) << "no studied day after the gap";
    EXPECT_EQ(sound->plays, 0);
}

TEST_F(StreakFreezeHostTest, TheRepairPageShowsOnceADayPerGapAndNeverAfterStartingAnew) {
    check();
    EXPECT_EQ(store->values.value(gapKey()).toString(), QString::number(today));
    check();  // the same day
    EXPECT_EQ(pages->shown.size(), 1u);

    clock->advanceSeconds(24 * 3600);  // the next day: the gap has grown, its first day and key are the same
    check();
    ASSERT_EQ(pages->shown.size(), 2u) << "offered again on a new day";
    EXPECT_EQ(pages->shown[1].days, (DaySet{today - 1, today}));
    EXPECT_EQ(store->values.value(gapKey()).toString(), QString::number(today + 1));

    StreakFreezeChecker::startAnew(today - 1);
    EXPECT_EQ(store->values.value(gapKey()).toString(), "new");
    // Still the same day, but startAnew() has overwritten the stored day, so it is "new" itself
    // that holds the page back.
    clock->advanceSeconds(3600);
    check();
    EXPECT_EQ(pages->shown.size(), 2u) << "never again after \"new\"";

    // Without a status nothing happens at all.
    actions->currentStatus.reset();
    // Clearing the store removes "new" too, which leaves the missing status as the only reason for
    // no page.
    store->values.clear();
    check();
    EXPECT_EQ(pages->shown.size(), 2u);
}

TEST_F(StreakFreezeHostTest, TheLessonsRepairRunsAfterAStudiedDayPastTheGapAtMostEveryFiveMinutes) {
    // Today is studied and lies past the missed day, which is what lets the repair by lessons be
    // tried.
    actions->studied = {today - 4, today - 3, today - 2, today};
    actions->onRepair = [](const std::vector<std::int64_t>&) -> std::vector<std::int64_t> {
        throw StreakFreezeError(StreakFreezeFailure::repairOff, 0, 0);
    };
    check();
    EXPECT_EQ(actions->syncs, 1);
    EXPECT_EQ(actions->repairsByLessons, 1);
    ASSERT_EQ(pages->shown.size(), 1u) << "repair off: the page is offered as usual";

    // This forgets that the page was shown today. The time of the last lessons repair is not kept
    // in the store, as the check 300 s later still holds it back.
    store->values.clear();
    clock->advanceSeconds(300);
    check();
    EXPECT_EQ(actions->repairsByLessons, 1) << "300 s later is not more than 300 s";
    EXPECT_EQ(pages->shown.size(), 2u);

    // A success shows the saved page as repaired, with the freeze sound.
    clock->advanceSeconds(1);
    actions->onRepair = [](const std::vector<std::int64_t>& days) { return days; };
    // The store still says the repair page was offered today, but that limits only the repair
    // page; the saved page shows all the same.
    check();
    EXPECT_EQ(actions->repairsByLessons, 2);
    ASSERT_EQ(pages->shown.size(), 3u);
    EXPECT_EQ(pages->shown[2], (Shown{StreakFreezePageNames::saved, {today - 1}, true, 0}));
    EXPECT_EQ(sound->plays, 1);

    // Any other refusal ends the check without a page.
    clock->advanceSeconds(301);
    // With the wait over and the store empty, only the refusal can explain that no page appears.
    store->values.clear();
    actions->onRepair = [](const std::vector<std::int64_t>&) -> std::vector<std::int64_t> {
        throw StreakFreezeError(StreakFreezeFailure::repairClosed, 0, 0);
    };
    check();
    EXPECT_EQ(pages->shown.size(), 3u);
}

TEST_F(StreakFreezeHostTest, NotEnoughLessonsShowsTheRemainderWithinOneAndTheRepairLessons) {
    actions->studied = {today - 4, today - 3, today - 2, today};
    struct Case {
        std::int64_t done, needed, expected;
    };
    // The page shows needed - done, held between 1 and the 3 repair lessons: 3 - 3 = 0 becomes 1,
    // 3 - 1 gives 2, 9 - 0 is cut to 3, and 3 - 5 = -2 becomes 1.
    for (const Case c : {Case{3, 3, 1}, Case{1, 3, 2}, Case{0, 9, 3}, Case{5, 3, 1}}) {
        // The case is captured by copy, because the function stays in the fake after this turn of
        // the loop.
        actions->onRepair = [c](const std::vector<std::int64_t>&) -> std::vector<std::int64_t> {
            throw StreakFreezeError(StreakFreezeFailure::notEnoughLessons, c.done, c.needed);
        };
        store->values.clear();
        // More than 300 s, so that the lessons repair is tried in every turn.
        clock->advanceSeconds(301);
        pages->shown.clear();
        check();
        ASSERT_EQ(pages->shown.size(), 1u) << c.done << "/" << c.needed;
        EXPECT_EQ(pages->shown[0].lessons, c.expected) << c.done << "/" << c.needed;
    }
}

TEST_F(StreakFreezeHostTest, OneCheckAtATimeAndAHostThatWentShowsNothing) {
    actions->refreshGate.closed = true;
    bool firstDone = false;
    // The coroutine reaches its captures through this lambda, so the lambda needs a name that
    // outlives the wait. A QCoro task starts at once and runs up to the closed gate, which is why
    // the check already counts as running right after the call.
    auto runFirst = [&]() -> QCoro::Task<void> {
        auto checking = StreakFreezeChecker::check(streakFreezeCheckerPod.get(), [this] { return mounted; });
        co_await checking;
        firstDone = true;
    };
    auto first = runFirst();
    EXPECT_TRUE(streakFreezeCheckerPod().isRunning());
    check();  // returns at once
    EXPECT_EQ(actions->refreshes, 1);

    mounted = false;  // the host goes while the refresh runs
    actions->refreshGate.open();
    pumpUntil([&] { return firstDone; });
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(pages->shown.empty());
    EXPECT_FALSE(streakFreezeCheckerPod().isRunning());
}

TEST_F(StreakFreezeHostTest, FailuresAreLoggedAndClearTheFlag) {
    actions->onUse = [](const std::vector<std::int64_t>&) -> std::vector<std::int64_t> {
        // Not a StreakFreezeError, so it counts as a real failure and is logged, unlike a refusal.
        throw std::runtime_error("socket closed");
    };
    actions->currentStatus = statusWith(2);
    check();
    EXPECT_FALSE(streakFreezeCheckerPod().isRunning());
    EXPECT_TRUE(logText().contains("Checking the streak failed")) << logText().toStdString();
}

// ---- the host's view state ----

TEST_F(StreakFreezeHostTest, AHostChecksOnlyAfterStayingInViewWhileSwitchedOn) {
    actions->refreshGate.closed = true;  // a started check stays visible as running
    StreakFreezeHostModel leaving;
    leaving.setViewDelayMs(40);
    leaving.setOnScreen(true);
    EXPECT_TRUE(leaving.checkPending());
    leaving.setOnScreen(false);  // left within the delay
    EXPECT_FALSE(leaving.checkPending());
    pumpUntil([] { return false; }, 80);  // a fixed wait past the delay: no check may start in it
    EXPECT_EQ(actions->refreshes, 0);

    // The host comes into view while switched off, so no check is pending. Switching on later
    // starts the delay through the changed signal, with no new setOnScreen().
    actions->setSwitchedOn(false);
    leaving.setOnScreen(true);
    EXPECT_FALSE(leaving.checkPending()) << "switched off";
    actions->setSwitchedOn(true);
    EXPECT_TRUE(leaving.checkPending());

    // Two hosts in view: one check.
    StreakFreezeHostModel other;
    other.setViewDelayMs(40);
    other.setOnScreen(true);
    // The closed gate keeps the first check running when the second host's delay ends, so that one
    // finds a check under way and refreshes stays at 1.
    pumpUntil([&] { return !leaving.checkPending() && !other.checkPending(); });
    EXPECT_EQ(actions->refreshes, 1);
    actions->refreshGate.open();
    pumpUntil([] { return !streakFreezeCheckerPod().isRunning(); });
    EXPECT_FALSE(streakFreezeCheckerPod().isRunning());
}

}  // namespace
}  // namespace tavirol::test
