// The reminder pages over the real reminder switches and permission, with the profile and
// the permission request behind a fake port.
#include "features/user_preferences/reminder_settings_view_model.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "platform/app_lifecycle.h"
#include "platform/push_messaging.h"
#include "services/firebase/messaging_service.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/reminders/reminder_settings.h"
#include "support/fake_app_shell.h"
#include "support/fake_cloud.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Checks the reminder page's view model and the reminder-time view model against a port that logs
// its calls in order, a settable usual practice time, a fake push service and a fake lifecycle.
// The fixture puts these fakes into the shared pods before a test body builds its view model. A
// test then moves the fakes and reads the view model's getters, with waitUntil or runTask between
// an action and a check wherever the answer arrives later.
class FakeReminderPort final : public ReminderPagePort {
public:
    std::int64_t hour = 11;
    bool grant = false;
    QStringList calls;
    std::int64_t profileHour() const override { return hour; }
    // Logs both hours in one entry, with "none" for a missing previous hour, so that a save from
    // the time page ("set 18 from 10") differs from a plain store ("set 11 from none").
    void setNotificationTime(std::int64_t newTime, std::optional<std::int64_t> previousTime) override {
        calls << QStringLiteral("set %1 from %2").arg(newTime).arg(previousTime ? QString::number(*previousTime) : "none");
    }
    // The call is logged before the answer is given, and grant is read while the request runs, so
    // a test sets grant first.
    QCoro::Task<bool> requestNotificationPermission() override {
        calls << "request";
        const bool g = grant;
        co_return g;
    }
    void reportReminderEnabled() override { calls << "reward"; }
    QCoro::Task<void> showGoToAppSettingsDialog() override {
        calls << "settings dialog";
        co_return;
    }
    // The hour is stored before the signal, so a listener that calls profileHour() gets the new
    // value. The signal goes out even when h equals the old hour; that is how a test plays some
    // other change of the profile.
    void changeHour(std::int64_t h) {
        hour = h;
        emit profileChanged();
    }
};

class UsualTime final : public ReminderStatusSource {
public:
    std::optional<int> minutes;
    ReminderMenuState state() const override { return {.usualPracticeMinutes = minutes}; }
    // Stores first and signals second, for listeners that read state() at once. An empty value
    // means that no usual time is known.
    void set(std::optional<int> m) {
        minutes = m;
        emit changed();
    }
};

QString reminderText(const QString& key, const QStringList& args = {}) {
    return args.isEmpty() ? i18nServicePod().translate(key) : i18nServicePod().translate(key, args);
}

class ReminderSettingsViewModelTest : public TempDirTest {
protected:
    // The base class is set up first, then the pods are filled. The fixture keeps its own pointers
    // to the fakes, so a test can still change them after the view model has started to use them.
    void SetUp() override {
        TempDirTest::SetUp();
        port = std::make_shared<FakeReminderPort>();
        reminderPagePortPod.overrideWith(port);
        usual = std::make_shared<UsualTime>();
        reminderStatusSourcePod.overrideWith(usual);
        push = std::make_shared<FakePushMessaging>();
        pushMessagingPod.overrideWith(push);
        lifecycle = std::make_shared<FakeAppLifecycle>();
        appLifecyclePod.overrideWith(lifecycle);
    }
    void setSwitch(ReminderSetting s, bool on) { runTask(reminderSettingsProvider().set(s, on)); }
    std::shared_ptr<FakeReminderPort> port;
    std::shared_ptr<UsualTime> usual;
    std::shared_ptr<FakePushMessaging> push;
    std::shared_ptr<FakeAppLifecycle> lifecycle;
};

TEST_F(ReminderSettingsViewModelTest, TheBannerShowsOnlyForAKnownRefusal) {
    struct Case {
        const char* name;
        PushAuthorizationStatus status;
        bool banner;
    };
    for (const Case& c : {Case{"refused", PushAuthorizationStatus::denied, true},
                          Case{"allowed", PushAuthorizationStatus::authorized, false}}) {
        // A new permission object for each case drops the answer of the case before, on which the
        // wait below could otherwise pass at once.
        hasNotificationsPermissionPod.overrideWith(std::make_shared<HasNotificationsPermission>());
        push->status = c.status;
        ReminderSettingsViewModel vm;
        // The read has to be in before the banner is checked: in the allowed case a banner that is
        // merely not shown yet would prove nothing.
        EXPECT_TRUE(waitUntil([&] { return hasNotificationsPermissionPod().current().has_value(); })) << c.name;
        EXPECT_EQ(vm.bannerShown(), c.banner) << c.name;
    }
}

TEST_F(ReminderSettingsViewModelTest, SmartTimingAndTheTimeRow) {
    struct Case {
        const char* name;
        bool smart;
        std::optional<int> usual;
        std::int64_t hour;
        QString smartText;
        bool dimmed;
        QString timeText;
    };
    const QString learning = reminderText("notificationSettings.smart.learning");
    // The row is dimmed only with the switch on and a usual time known: 7 * 60 + 45 minutes gives
    // 07:45, and the profile's hour 20 is then not shown. With the switch on but no usual time,
    // hour 9 still shows as 09:00.
    const std::vector<Case> cases = {
        {"smart off, no usual time", false, std::nullopt, 11, learning, false, "11:00"},
        {"smart on, no usual time yet", true, std::nullopt, 9, learning, false, "09:00"},
        {"smart off with a usual time", false, 7 * 60 + 45, 20, reminderText("notificationSettings.smart.usual", {"07:45"}), false, "20:00"},
        {"smart on at 07:45", true, 7 * 60 + 45, 20, reminderText("notificationSettings.smart.usual", {"07:45"}), true,
         reminderText("notificationSettings.time.smart")},
        {"hour 24", false, std::nullopt, 24, learning, false, "24:00"},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so each sets the switch, the usual time and the hour before
        // its view model is built; nothing is left over from the previous row.
        setSwitch(ReminderSetting::smartScheduling, c.smart);
        usual->set(c.usual);
        port->hour = c.hour;
        ReminderSettingsViewModel vm;
        EXPECT_EQ(vm.smartDescription(), c.smartText) << c.name;
        EXPECT_EQ(vm.timeRowSmart(), c.dimmed) << c.name;
        EXPECT_EQ(vm.timeDescription(), c.timeText) << c.name;
    }
}

TEST_F(ReminderSettingsViewModelTest, SwitchesSetTheOppositeValue) {
    ReminderSettingsViewModel vm;
    EXPECT_TRUE(vm.practice());
    EXPECT_FALSE(vm.smartScheduling());
    vm.toggle(QStringLiteral("practice"));
    vm.toggle(QStringLiteral("smartScheduling"));
    // The two toggles are waited for together, and before practice is toggled again, because a
    // toggle flips the value it finds.
    ASSERT_TRUE(waitUntil([&] { return !vm.practice() && vm.smartScheduling(); }));
    EXPECT_FALSE(reminderSettingsProvider().state().isOn(ReminderSetting::practice));
    vm.toggle(QStringLiteral("practice"));
    ASSERT_TRUE(waitUntil([&] { return vm.practice(); }));
    vm.toggle(QStringLiteral("noSuchSwitch"));  // ignored
    EXPECT_TRUE(vm.streakAlerts() && vm.freezeUsed() && vm.comebacks());
}

TEST_F(ReminderSettingsViewModelTest, TurningNotificationsOn) {
    push->status = PushAuthorizationStatus::denied;
    ReminderSettingsViewModel vm;
    ASSERT_TRUE(waitUntil([&] { return vm.bannerShown(); }));

    // refused: only the dialog that leads to the system settings
    port->grant = false;
    runTask(vm.turnOnNotificationsTask());
    // The whole log is compared, so this also proves that a refusal gives no reward and stores no
    // hour.
    EXPECT_EQ(port->calls, (QStringList{"request", "settings dialog"}));
    EXPECT_TRUE(vm.bannerShown());

    // allowed: the reward, the hour stored again, and the banner goes
    port->calls.clear();
    port->grant = true;
    // Both fakes have to change: grant only answers the request, while the banner follows the
    // status read from the push service.
    push->status = PushAuthorizationStatus::authorized;
    runTask(vm.turnOnNotificationsTask());
    EXPECT_EQ(port->calls, (QStringList{"request", "reward", "set 11 from none"}));
    EXPECT_FALSE(vm.bannerShown());
}

TEST_F(ReminderSettingsViewModelTest, ThePermissionIsReadAgainInTheForegroundAndOnClosing) {
    push->status = PushAuthorizationStatus::denied;
    auto vm = std::make_unique<ReminderSettingsViewModel>();
    ASSERT_TRUE(waitUntil([&] { return vm->bannerShown(); }));
    // Changing the fake's status signals nothing. The return to the foreground reported below is
    // what makes the view model read it again.
    push->status = PushAuthorizationStatus::authorized;  // allowed in the system settings
    lifecycle->report(AppLifecycleState::paused);
    lifecycle->report(AppLifecycleState::resumed);
    EXPECT_TRUE(waitUntil([&] { return !vm->bannerShown(); }));

    push->status = PushAuthorizationStatus::denied;
    // Destroying the view model is the only trigger left here, so the result is read from the
    // shared permission, which outlives it.
    vm.reset();
    EXPECT_TRUE(waitUntil([] { return hasNotificationsPermissionPod().current() == std::optional<bool>(false); }));
}

TEST_F(ReminderSettingsViewModelTest, TheTimePageStartsFromTheProfileAndSavesBothHours) {
    port->hour = 9;
    ReminderTimeViewModel vm;
    EXPECT_EQ(vm.hour(), 9);
    EXPECT_EQ(vm.saveLabel(), QStringLiteral("Save"));
    vm.setHour(24);
    EXPECT_EQ(vm.hourText(), QStringLiteral("24:00"));
    port->changeHour(10);  // the profile changed meanwhile
    EXPECT_EQ(vm.hour(), 10);
    vm.setHour(18);
    vm.save();
    // The previous hour is the profile's current 10, not the 9 the page opened with.
    EXPECT_EQ(port->calls, QStringList{"set 18 from 10"});
}

// The unsaved hour follows the profile's hour only when that hour changes: any other change
// of the profile keeps the chosen one.
TEST_F(ReminderSettingsViewModelTest, TheChosenHourStaysUntilTheProfilesHourChanges) {
    struct Case { const char* name; std::vector<std::int64_t> profileHours; int shown; };
    const Case cases[] = {
        {"another change of the profile", {9}, 18},
        {"two other changes", {9, 9}, 18},
        {"the profile's hour changes", {10}, 10},
        {"it changes, then something else does", {10, 10}, 10},
    };
    for (const Case& c : cases) {
        port->hour = 9;
        ReminderTimeViewModel vm;
        vm.setHour(18);
        // changeHour(9) signals without changing the hour, so the chosen 18 stays. With {10, 10}
        // the first call replaces 18 by 10 and the second changes nothing.
        for (std::int64_t h : c.profileHours) port->changeHour(h);
        EXPECT_EQ(vm.hour(), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace tavirol::test

#include "reminder_settings_view_model_test.moc"
