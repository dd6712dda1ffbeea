// RemindersAutoPlan: which change of the application's real services asks the reminders
// service for a re-plan. The services are the application's own (the term store on the
// test's database, the switches, the signed-in user, the notification permission, remote
// configuration); only the platform layers are fakes, and the quiet time runs on
// hand-moved timers.
#include "shared/services/reminders/reminders_auto_plan.h"

#include "api/treats/treats_api.h"
#include "platform/push_messaging.h"
#include "services/firebase/messaging_service.h"
#include "services/firebase/remote_config.h"
#include "services/local_notifications/local_notifications_service.h"
#include "shared/services/reminders/reminder_settings.h"
#include "shared/services/reminders/reminders_service.h"
#include "shared/services/streak_freeze_service.h"
#include "shared/term_store_test_base.h"
#include "support/fake_cloud.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_key_value_store.h"
#include "support/fake_local_notifications.h"
#include "support/fake_reminder_sources.h"
#include "support/fake_remote_config_source.h"
#include "support/remote_config_ready.h"

#include <QSignalSpy>
#include <functional>

namespace tavirol::test {
namespace {

// Checks which changes in the application lead `RemindersAutoPlan` to ask `RemindersService` for a
// re-plan. Setup swaps the platform layers for fakes, then a test builds the plan object, makes
// one change at a time and moves the timers by hand. A request starts a quiet-time timer, and the
// re-plan runs when that time has passed, so the tests look both at the timer's start count and at
// the `replanned` signal. Profile work goes on in the background and has to settle between steps,
// or a late change would be counted for the wrong one.
class RemindersAutoPlanTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        debounceTimersPod.overrideWith(timers);
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        localNotificationsPod.overrideWith(notifications);
        reminderSourcesPod.overrideWith(std::make_shared<QuietReminderSources>());
        remoteConfigSourcePod.overrideWith(std::make_shared<FakeRemoteConfigSource>());
        pushMessagingPod.overrideWith(push);
        documentStorePod.overrideWith(std::make_shared<FakeDocumentStore>());
        cloudIdentityPod.overrideWith(std::make_shared<FakeCloudIdentity>());
        productAnalyticsSinkPod.overrideWith(std::make_shared<FakeProductAnalyticsSink>());
    }

    RemindersService& reminders() { return remindersServiceProvider(); }

    // The backend's streak-freeze status, read by the freeze service.
    void freezeStatus(int held, int maxHeld, const std::vector<std::string>& frozen = {}) {
        // Scripts the backend's answer and then has the freeze service read it, so the change
        // takes the same path as a real refresh. The service is looked up through its pod on each
        // call, so a test that needs its own service must override the pod first.
        Json days = Json::array();
        for (const auto& d : frozen) days.push_back({{"local_date", d}, {"kind", "freeze"}});
        backend.script("GET", "/api/v1/public/treats/streak-freeze",
                       ScriptedAnswer::json({{"enabled", true}, {"held", held}, {"max_held", maxHeld}, {"frozen_days", days}}));
        runTask(streakFreezeServicePod().refresh());
    }

    // Lets the profile's background steps end, so that no late change of it lands in the
    // next step of a test.
    void settleProfile() { ASSERT_TRUE(waitUntil([this] { return profile().isIdle(); }, 20000)); }

    // Whether the last step asked for a re-plan: none is started before the quiet time has
    // passed, and one runs once it has. `startsBefore` is the timers' start count before
    // the step.
    bool askedForReplan(int startsBefore) {
        // The spy is connected before time moves, since the re-plan can finish inside `advance`.
        QSignalSpy replanned(&reminders(), &RemindersService::replanned);
        // Stops one millisecond short of the quiet time, then goes the last one, which pins the
        // delay to exactly `kQuietMs`.
        timers->advance(RemindersService::kQuietMs - 1);
        EXPECT_EQ(replanned.count(), 0) << "a re-plan ran before the quiet time passed";
        EXPECT_FALSE(reminders().isReplanning());
        timers->advance(1);
        // A re-plan may be done already or still be running, so both are checked. If neither
        // holds, the start count must not have moved either: a timer that started without a
        // re-plan is a failure, not a "no".
        if (!reminders().isReplanning() && replanned.isEmpty()) {
            EXPECT_EQ(timers->starts, startsBefore) << "a re-plan was asked for but did not run";
            return false;
        }
        // Waits for the signal and for the service to be at rest, so the next step does not begin
        // during this re-plan.
        EXPECT_TRUE(waitUntil([&] { return !replanned.isEmpty() && !reminders().isReplanning(); }, 20000));
        return true;
    }

    // `starts` counts the timers started and `advance` moves their time, so no test waits out the
    // real quiet period.
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    std::shared_ptr<FakeLocalNotifications> notifications = std::make_shared<FakeLocalNotifications>();
    std::shared_ptr<FakePushMessaging> push = std::make_shared<FakePushMessaging>();
};

// Walks through the changes one after another against a single plan object. Course, permission and
// freezes are in place before it is built, so that they are its starting point and do not look
// like changes.
TEST_F(RemindersAutoPlanTest, EachChangeThatAltersThePlanAsksForOneReplan) {
    settleProfile();
    const LearningCourse course = storeCourse("en-US_es-ES", "u1");
    // The permission is known (not granted) before the plan starts following it.
    runTask(hasNotificationsPermissionPod().refresh());
    // Freezes are on; the user holds one.
    auto freezes = std::make_shared<StreakFreezeService>(
        treatsApiPod.get(), [] { return TreatsConfig{.enabled = true, .streakFreezeEnabled = true}; });
    // Must come before `freezeStatus`, which refreshes whatever service the pod holds at that
    // moment.
    streakFreezeServicePod.overrideWith(freezes);
    freezes->setUser(QStringLiteral("u1"));
    freezeStatus(1, 3);
    ASSERT_EQ(freezes->state().held, 1);

    // Read before the plan object exists, because building it asks for a re-plan by itself.
    int starts = timers->starts;
    RemindersAutoPlan plan;
    EXPECT_TRUE(askedForReplan(starts)) << "built";
    EXPECT_TRUE(waitUntil([this] { return notifications->initializeCalls == 1; }, 20000))
        << "the notification layer is started";

    // The steps share state and depend on their order. The second one expects no re-plan only
    // because the first has already switched practice off, and the same holds for the hour, the
    // deck, the freezes and the permission. A step added in between can change what the later ones
    // should expect.
    struct Case {
        const char* step;
        std::function<void()> act;  // returns once the change has been reported
        bool replans;
    };
    const auto setSwitch = [](ReminderSetting s, bool on) {
        runTask(reminderSettingsProvider().set(s, on, ReminderSettingSource::settings));
    };
    const auto setHour = [this](std::int64_t hour) {
        // Connected before the hour is set, so the signal cannot be missed. It is awaited for an
        // unchanged hour too: the profile reports that save, and the plan must still not react to
        // it.
        QSignalSpy changed(&profile(), &ProfileService::changed);
        profile().setNotificationTime(hour);
        ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }, 20000));
        settleProfile();
    };
    const auto permission = [this](PushAuthorizationStatus status) {
        push->status = status;
        runTask(hasNotificationsPermissionPod().refresh());
    };
    const auto signInAs = [this](const QString& uid) {
        signInUser(uid);
        settleProfile();
    };
    // The rule in these rows is that a re-plan follows a changed value, not a mere notification.
    // Held freezes going from 1 to 2 count, the maximum going from 3 to 4 does not, and a new
    // photo for the same user does not. The permission works in one direction: granting it asks
    // for a re-plan, withdrawing it does not.
    const std::vector<Case> cases = {
        {"the daily reminder switched off", [&] { setSwitch(ReminderSetting::practice, false); }, true},
        {"the same switch set to the same value", [&] { setSwitch(ReminderSetting::practice, false); }, false},
        {"smart scheduling switched on", [&] { setSwitch(ReminderSetting::smartScheduling, true); }, true},
        {"streak alerts switched off", [&] { setSwitch(ReminderSetting::streakAlerts, false); }, true},
        {"the reminder hour changed", [&] { setHour(20); }, true},
        {"the profile saved with the same hour", [&] { setHour(20); }, false},
        {"the deck became loaded", [&] { runTask(wordsServicePod().loadDeckForCourse(course)); }, true},
        {"the loaded deck loaded again", [&] { runTask(wordsServicePod().loadDeckForCourse(course, true)); }, false},
        {"a freeze bought", [&] { freezeStatus(2, 3); }, true},
        {"the freezes read again, only the maximum changed", [&] { freezeStatus(2, 4); }, false},
        {"a day frozen: the kept days change", [&] { freezeStatus(2, 4, {"2023-11-13"}); }, true},
        {"the permission read again, still refused", [&] { permission(PushAuthorizationStatus::denied); }, false},
        {"the permission newly granted", [&] { permission(PushAuthorizationStatus::authorized); }, true},
        {"the permission read again, still granted", [&] { permission(PushAuthorizationStatus::authorized); }, false},
        {"the permission withdrawn", [&] { permission(PushAuthorizationStatus::denied); }, false},
        {"remote configuration ready", [] { makeRemoteConfigReady(); }, true},
        {"the same user with a new photo", [&] {
             changePhoto(QStringLiteral("http://127.0.0.1/p2.png"));
             settleProfile();
         }, false},
        {"another user signed in", [&] { signInAs("u2"); }, true},
        {"signed out", [&] {
             signOut();
             settleProfile();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        starts = timers->starts;
        c.act();
        // A change can reach the plan a little after `act` returns, so a step that should re-plan
        // first waits for the timer to start. Otherwise the time could be moved on before there is
        // a timer to run out.
        if (c.replans) EXPECT_TRUE(waitUntil([&] { return timers->starts > starts; }, 20000)) << "no re-plan asked for";
        EXPECT_EQ(askedForReplan(starts), c.replans);
    }
}

// Destroys the plan object while the services live on, then repeats changes that lead to a re-plan
// in the test above.
TEST_F(RemindersAutoPlanTest, NoTriggerReachesTheServiceOnceThePlanIsGone) {
    settleProfile();
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto plan = std::make_unique<RemindersAutoPlan>();
    ASSERT_TRUE(waitUntil([this] { return timers->starts > 0; }, 20000));
    // Runs the re-plan asked for on construction to its end, so no timer from it is left to fire
    // after the reset.
    EXPECT_TRUE(askedForReplan(0));
    plan.reset();
    // Counted after the reset, so that any timer started from here on would come from a trigger
    // that is still connected.
    const int starts = timers->starts;
    runTask(reminderSettingsProvider().set(ReminderSetting::practice, false, ReminderSettingSource::settings));
    makeRemoteConfigReady();
    signInUser("u2");
    settleProfile();
    // The service itself is still there and could re-plan, so a "no" here means that nobody asked
    // it.
    EXPECT_FALSE(askedForReplan(starts));
}

}  // namespace
}  // namespace tavirol::test
