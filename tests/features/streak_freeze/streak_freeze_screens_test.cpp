// The streak-freeze sheet and pages on screen, with the freeze client faked.
#include "features/streak_freeze/streak_freeze_view_models.h"

#include "fake_streak_freeze.h"
#include "base/time/clock.h"
#include "shared/extensions/date_time_x.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Loads the streak-freeze QML pages in a screen harness and reads their texts, items and tap
// results, while fakes behind the pods stand in for the clock, the freeze actions and the
// calendar. SetUp installs the fakes before a test loads its page, so the page's models find them.
// The fakes are also the way in and out: a test writes status or days into them first, then reads
// the purchase count back. The saved and repair pages take their remaining inputs as properties at
// load time.
class StreakFreezeScreensBase : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        clockPod.overrideWith(clock);
        streakFreezeActionsPod.overrideWith(actions);
        streakCalendarSourcePod.overrideWith(source);
        // Taken from the same fixed clock that the pages are given, so today - 1 in a test is the
        // page's yesterday too.
        today = DateTimeX::calendarDayNumber(clock->now());
        StreakFreezeStatus s;
        s.enabled = true;
        // One of two places is free and 3000 treats cover the price of 200, so the sheet starts
        // with buying possible.
        s.held = 1;
        s.maxHeld = 2;
        s.balance = 3000;
        s.price = 200;
        s.repairPrice = 1500;
        s.repairLessons = 3;
        actions->currentStatus = s;
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(
        Instant::fromDateTime(QDateTime(QDate(2027, 9, 16), QTime(10, 30), Qt::LocalTime)));
    std::shared_ptr<FakeStreakFreezeActions> actions = std::make_shared<FakeStreakFreezeActions>();
    std::shared_ptr<FakeStreakCalendarSource> source = std::make_shared<FakeStreakCalendarSource>();
    std::int64_t today = 0;
};

using StreakFreezeInfoSheetScreenTest = StreakFreezeScreensBase;
using StreakFreezeSavedPageScreenTest = StreakFreezeScreensBase;
using StreakRepairPageScreenTest = StreakFreezeScreensBase;

TEST_F(StreakFreezeInfoSheetScreenTest, ShowsTheHeldFreezesAndSellsOne) {
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/streak_freeze/StreakFreezeInfoSheet.qml"), {}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("readyCount")), "1 / 2");
    // Two items are found although one freeze is held, so this count doesn't tell how many places
    // are free.
    EXPECT_EQ(h.findAll(QStringLiteral("emptySlot")).size(), 2);
    EXPECT_EQ(h.find(QStringLiteral("buyButton"))->opacity(), 1.0);
    h.savePng(QStringLiteral("streak_freeze_info"));
    ASSERT_TRUE(h.click(QStringLiteral("buyButton")));
    EXPECT_EQ(actions->buys, 1);

    // full: the buy button is dimmed and takes no tap
    actions->currentStatus->held = 2;
    // Writing the fake's field notifies nobody; the signal makes the sheet read the status again.
    emit actions->changed();
    EXPECT_EQ(h.text(QStringLiteral("readyCount")), "2 / 2");
    EXPECT_DOUBLE_EQ(h.find(QStringLiteral("buyButton"))->opacity(), 0.4);
    // The result of the click is ignored on purpose: the proof is that the count stays at 1.
    h.click(QStringLiteral("buyButton"));
    EXPECT_EQ(actions->buys, 1);
}

TEST_F(StreakFreezeSavedPageScreenTest, TheWeekFrostsTheSavedDays) {
    // Four studied days, two frozen ones and today fill the week from today - 6 to today.
    source->studied = DaySet{today - 6, today - 5, today - 4, today - 3};
    actions->currentState.frozenDays = {today - 2, today - 1};
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/streak_freeze/StreakFreezeSavedPage.qml"),
                                 {{"savedDays", dayList({today - 2, today - 1})}, {"repaired", false}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("savedTitle")), "Streak saved!");
    EXPECT_EQ(h.text(QStringLiteral("savedBody")), "Streak freezes covered the 2 days you missed.");
    // One paw for each day that is both frozen and in savedDays, here two.
    EXPECT_EQ(h.findAll(QStringLiteral("frostingPaw")).size(), 2);
    h.waitForAnimations();  // the frosting of the intro
    h.savePng(QStringLiteral("streak_freeze_saved"));
}

TEST_F(StreakRepairPageScreenTest, OffersThePaymentTheLessonsAndANewStart) {
    ScreenHarness h;
    // The page shows the 2 lessons passed here, not the 3 of the status. The deadline is 108,060
    // seconds away, which is 1,801 minutes: one minute over 30 hours, so it reads 31 h.
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/streak_freeze/StreakRepairPage.qml"),
                                 {{"gapDays", dayList({today - 1})},
                                  {"lostStreakLength", 12},
                                  {"lessons", 2},
                                  {"deadline", clock->now().addSeconds(30 * 3600 + 60).toLocal()}}))
        << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("repairTitle")), "Your 12-day streak is frozen in time");
    EXPECT_TRUE(h.text(QStringLiteral("hoursLeft")).endsWith("31 h left")) << h.text("hoursLeft").toStdString();
    EXPECT_EQ(h.text(QStringLiteral("payLabel")), "Repair for 1,500 treats");
    EXPECT_TRUE(h.text(QStringLiteral("orLessons")).contains(">2 lessons</font></b>"));
    h.savePng(QStringLiteral("streak_repair"));
}

}  // namespace
}  // namespace tavirol::test
