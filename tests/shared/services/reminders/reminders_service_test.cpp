// The reminders service over fake notifications and sources: the quiet time, runs that
// never overlap, withdrawal of our reminders, the first planning day per device, and the
// plan's description.
#include "shared/services/reminders/reminders_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_key_value_store.h"
#include "support/fake_local_notifications.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"
#include "services/local_notifications/local_notifications_service.h"
#include "shared/extensions/date_time_x.h"
#include "support/time_zone.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Runs the reminders service against fakes and reads back what it scheduled, stored and described.
// The fixture puts a manual clock, key-value store, notifications, sources and debounce timers
// into the pods before a test asks for the service, so each replan draws only on state the test
// controls. A replan reads the lessons through the fake sources below, then its result shows up in
// the notifications fake, in the current plan and plan time, and in the stored first planning day.
// Tests steer the next run by changing the shared fakes, and either await a replan directly or
// trigger one through the debounce timers.
class FakeReminderSources final : public ReminderSources {
public:
    bool initialized = true;
    bool enabled = true;
    bool course = true;
    std::int64_t hour = 19;
    std::vector<FlashcardsSession> records;
    StreakFreezeState freeze;
    int sessionReads = 0;
    // While set, reading the lessons waits for `release`.
    bool hold = false;
    // Clearing `hold` does not wake a run that is already waiting; only this timer's timeout does,
    // so a test has to start it.
    QTimer release;

    bool isAppInitialized() const override { return initialized; }
    bool areRemindersEnabled() const override { return enabled; }
    // Follows the real current-user pod, so the fixture's signIn() is what makes the sources
    // report a signed-in user.
    bool isSignedIn() const override { return currentUserPod().isSignedIn(); }
    bool hasCurrentCourse() const override { return course; }
    QCoro::Task<ReminderLessons> lessons() override {
        // Counted before the wait, so a test can see that a run has begun while it is still
        // suspended.
        ++sessionReads;
        if (hold) co_await qCoro(&release, &QTimer::timeout);
        // The records are read after the wait, so a held run sees what they contain when it is
        // released.
        co_return reminderLessonsOf(records);
    }
    StreakFreezeState freezeState() const override { return freeze; }
    std::int64_t reminderHour() const override { return hour; }
    QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t>) override { co_return std::vector<WordIsar>{}; }
    std::vector<WordIsar> toughTermCandidates() const override { return {}; }
};

// Each test draws and copies its pictures under its own folders: tests run side by side.
class RemindersServiceTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Ten in the morning lies before the default reminder hour of 19, so a reminder for today
        // is still possible.
        clock = std::make_shared<ManualClock>(Instant::fromDateTime(QDateTime(QDate(2025, 6, 10), QTime(10, 0))));
        clockPod.overrideWith(clock);
        keyValueStorePod.overrideWith(store);
        localNotificationsPod.overrideWith(notifications);
        reminderSourcesPod.overrideWith(sources);
        debounceTimersPod.overrideWith(timers);
        signIn(QStringLiteral("user-1"));
    }
    static void signIn(const QString& uid) { currentUserPod().signIn(SignedInUser{uid}); }
    RemindersService& service() { return remindersServiceProvider(); }
    // Awaits the run itself and needs no advance of the manual timers, unlike replanSoon().
    void replan() { runTask(service().replan()); }

    // Built with the fixture, so UTC is already in force when SetUp turns the local date and time
    // into an instant.
    ScopedTimeZone utc{"UTC"};
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeKeyValueStore> store = std::make_shared<FakeKeyValueStore>();
    std::shared_ptr<FakeLocalNotifications> notifications = std::make_shared<FakeLocalNotifications>();
    std::shared_ptr<FakeReminderSources> sources = std::make_shared<FakeReminderSources>();
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
};

TEST_F(RemindersServiceTest, ANewUserGetsPlannedRemindersWithTextsPicturesAndPayloads) {
    replan();
    // Today and tomorrow, then comebacks on days 2, 3, 5, 7 and 14.
    EXPECT_EQ(notifications->scheduledIds(), (std::vector<std::int64_t>{100, 101, 102, 103, 104, 105, 106}));
    const auto& first = notifications->scheduledById.at(100);
    // Id 100 is today's reminder: the clock's date, 10 June, at the sources' hour of 19.
    EXPECT_EQ(first.due, QDateTime(QDate(2025, 6, 10), QTime(19, 0)));
    EXPECT_FALSE(first.title.isEmpty());
    EXPECT_EQ(ReminderPayload::decode(first.payload)->kind, QStringLiteral("daily"));
    EXPECT_FALSE(first.expiry);
    EXPECT_FALSE(first.category);
    ASSERT_TRUE(first.picture && first.attachment);
    EXPECT_TRUE(QFileInfo::exists(*first.picture));
    // Minutes after midnight: 19 * 60 = 1140; the false says that the time was not chosen by smart
    // scheduling.
    EXPECT_EQ(service().planTime(), (ReminderPlanTime{1140, false}));
    EXPECT_TRUE(service().describePlan().startsWith(QStringLiteral("Reminder time 19:00\n")));
    EXPECT_EQ(store->values.value(QStringLiteral("reminders_first_plan_day")).toLongLong(),
              DateTimeX::calendarDayNumber(clock->now()));
}

TEST_F(RemindersServiceTest, StreakKindsExpireAtTheEndOfTheirDayAndOfferTheSaveAction) {
    FlashcardsSession today;
    today.sessionStartedAt = clock->now().addMinutes(-60);
    today.timeZoneOffsetMinutes = 0;
    // One word entry makes this an answered lesson, which a streak needs.
    today.wordStats.resize(1);
    sources->records = {today};
    replan();
    const auto& alert = notifications->scheduledById.at(101);
    EXPECT_EQ(ReminderPayload::decode(alert.payload)->kind, QStringLiteral("streakAlert"));
    EXPECT_EQ(alert.category, QStringLiteral("streak_alert"));
    // The lesson at 09:00 on 10 June leaves tomorrow's reminder, id 101, to guard the streak. It
    // is for 11 June, so it expires as 12 June begins.
    EXPECT_EQ(alert.expiry, QDateTime(QDate(2025, 6, 12), QTime(0, 0)));
}

TEST_F(RemindersServiceTest, TriggersInTheQuietTimeCoalesceAndARunningReplanRunsOnceMore) {
    sources->initialized = false;
    service().replanSoon();
    // Longer than the 600 ms quiet time, so the trigger has had its chance and was turned down
    // because of the initialisation.
    timers->advance(1000);
    EXPECT_EQ(sources->sessionReads, 0);  // before the initialisation nothing happens

    sources->initialized = true;
    service().replanSoon();
    timers->advance(300);
    service().replanSoon();
    timers->advance(300);
    service().replanSoon();
    // Each trigger restarts the quiet time. With triggers at 0, 300 and 600 ms the run is due at
    // 1200; this step stops at 1199 and the single millisecond below reaches it.
    timers->advance(599);
    EXPECT_EQ(sources->sessionReads, 0);
    // Has to be set before the timer fires, because the run looks at it as soon as it reads the
    // lessons.
    sources->hold = true;
    QSignalSpy replanned(&service(), &RemindersService::replanned);
    timers->advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources->sessionReads == 1; }, 5000));
    EXPECT_TRUE(service().isReplanning());

    // Two triggers while the run waits: exactly one more run after it.
    service().replanSoon();
    // Lets the quiet time of the new trigger pass during the held run; the direct replan() that
    // follows is the second request.
    timers->advance(600);
    auto extra = service().replan();
    // Cleared before the release, so the follow-up run reads straight through. The timer fires
    // once and could not free a second wait.
    sources->hold = false;
    sources->release.setSingleShot(true);
    sources->release.start(0);
    // The signal comes once for the whole chain, although the lessons were read twice by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return replanned.count() == 1 && !service().isReplanning(); }, 5000));
    EXPECT_EQ(sources->sessionReads, 2);
    // The direct caller's task is served by the follow-up run, so awaiting it now causes no third
    // read.
    runTask(std::move(extra));
    EXPECT_EQ(sources->sessionReads, 2);
}

TEST_F(RemindersServiceTest, RemindersOffRemotelyWithdrawOnlyOurs) {
    replan();
    LocalNotificationRequest signUp;
    signUp.id = 5;
    // Put straight into the fake's map, as if another part of the application had scheduled them.
    // Ids 5 and 200 lie outside the reminders' range and must survive.
    notifications->scheduledById[5] = signUp;
    notifications->scheduledById[200] = signUp;
    // Of the shown notifications only 150 falls in the reminders' range; 5 and 201 lie on either
    // side of it.
    notifications->shown = {5, 150, 201};
    sources->enabled = false;
    replan();
    EXPECT_EQ(notifications->scheduledIds(), (std::vector<std::int64_t>{5, 200}));
    EXPECT_EQ(notifications->shown, (std::vector<std::int64_t>{5, 201}));
    EXPECT_TRUE(service().currentPlan().empty());
    EXPECT_EQ(service().describePlan(), QStringLiteral("Reminders off"));
    sources->enabled = true;
    // Reminders are on again but there is no course to remind of: the plan is empty as before, yet
    // its description differs from the switched-off one.
    sources->course = false;
    replan();
    EXPECT_EQ(service().describePlan(), QStringLiteral("No reminders planned"));
}

TEST_F(RemindersServiceTest, TheFirstPlanningDayBelongsToTheDevice) {
    replan();
    clock->advanceSeconds(4 * 86400);
    replan();
    const auto sameUser = service().currentPlan();
    ASSERT_FALSE(sameUser.empty());
    // Only the user changes here; clock and lessons stay, so a different plan could come only from
    // a planning day kept per user.
    signIn(QStringLiteral("user-2"));
    replan();
    // A second user on the same device continues the device's plan, not a new user's.
    EXPECT_EQ(service().currentPlan(), sameUser);
    const auto today = DateTimeX::calendarDayNumber(clock->now());
    EXPECT_EQ(store->values.value(QStringLiteral("reminders_first_plan_day")).toLongLong(), today - 4);
    EXPECT_FALSE(store->values.contains(QStringLiteral("reminders_first_plan_day:user-2")));
}

TEST_F(RemindersServiceTest, WithoutTheDevicesDayTheEarliestDayKeptPerUserCounts) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, int>> stored;  // key, days before today
        // The largest distance means the earliest day: stored distances of 5, 12 and 2 must give
        // 12.
        int expectedDaysBefore;
    };
    const std::vector<Case> cases = {
        {"nothing stored: today", {}, 0},
        {"one user's day", {{QStringLiteral("reminders_first_plan_day:user-9"), 4}}, 4},
        {"the earliest of several users",
         {{QStringLiteral("reminders_first_plan_day:user-a"), 5},
          {QStringLiteral("reminders_first_plan_day:user-b"), 12},
          {QStringLiteral("reminders_first_plan_day:user-c"), 2}},
         12},
        {"the device's day wins over older per-user days",
         {{QStringLiteral("reminders_first_plan_day"), 3}, {QStringLiteral("reminders_first_plan_day:user-a"), 12}},
         3},
    };
    const auto today = DateTimeX::calendarDayNumber(clock->now());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A replan writes the device's day itself, and that day wins over per-user ones, so a
        // leftover would decide the next case.
        store->values.clear();
        for (const auto& [key, daysBefore] : c.stored) store->values.insert(key, qint64(today - daysBefore));
        replan();
        EXPECT_EQ(store->values.value(QStringLiteral("reminders_first_plan_day")).toLongLong(),
                  today - c.expectedDaysBefore);
        // The day counts for the plan: only a device new today plans a daily reminder for today.
        ASSERT_FALSE(service().currentPlan().empty());
        const auto& first = service().currentPlan().front();
        // Compares two conditions, so it fails both when a new device lacks today's daily reminder
        // and when an older one still gets it.
        EXPECT_EQ(first.kind == ReminderKind::daily && first.daysAway == 0, c.expectedDaysBefore == 0)
            << first.toString().toStdString();
    }
}

TEST_F(RemindersServiceTest, SmartSchedulingAndAFailedRun) {
    sources->hour = 9;
    runTask(reminderSettingsProvider().set(ReminderSetting::smartScheduling, true));
    replan();
    // Without an answered lesson the smart setting falls back to the chosen hour: 9 * 60 = 540,
    // not marked as smart.
    EXPECT_EQ(service().planTime(), (ReminderPlanTime{540, false}));  // no answered lesson

    FlashcardsSession lesson;
    lesson.sessionStartedAt = Instant::fromDateTime(QDateTime(QDate(2025, 6, 8), QTime(7, 5)));
    lesson.timeZoneOffsetMinutes = 0;
    lesson.wordStats.resize(1);
    sources->records = {lesson};
    replan();
    // The lesson began at 7:05, minute 425, and the smart time comes out as 420, which is 7:00.
    EXPECT_EQ(service().planTime(), (ReminderPlanTime{420, true}));
    EXPECT_TRUE(service().describePlan().startsWith(QStringLiteral("Reminder time 7:00 (smart)")));
    EXPECT_EQ(runTask(service().usualMinutes()), 420);

    notifications->failSchedule = true;
    replan();
    // A failed scheduling run leaves neither the earlier plan nor its time behind.
    EXPECT_TRUE(service().currentPlan().empty());
    EXPECT_FALSE(service().planTime());
}

TEST(RemindersServiceFormatTest, FormatsMinutes) {
    // 425 = 7 * 60 + 5: the hour is not padded, the minutes always take two digits.
    EXPECT_EQ(RemindersService::formatMinutes(425), QStringLiteral("7:05"));
    EXPECT_EQ(RemindersService::formatMinutes(1260), QStringLiteral("21:00"));
    EXPECT_EQ(RemindersService::formatMinutes(0), QStringLiteral("0:00"));
}

}  // namespace
}  // namespace tavirol::test
