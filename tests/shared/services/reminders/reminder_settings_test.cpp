// The reminder switches: defaults, storage, changes and a failed load.
#include "shared/services/reminders/reminder_settings.h"

#include "support/fake_cloud.h"
#include "support/fake_key_value_store.h"
#include "platform/product_analytics_sink.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Covers the reminder switches as a plain value and as a notifier that loads them from the
// key-value store and saves each change there. The fixture puts a fake store and a fake analytics
// sink in place before a test builds its notifier, because the stored values are read on
// construction. Both fakes belong to the fixture, so two notifiers in one test see the same stored
// values, while the next test starts with empty ones.
class ReminderSettingsNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        keyValueStorePod.overrideWith(store);
        productAnalyticsSinkPod.overrideWith(analytics);
    }
    std::shared_ptr<FakeKeyValueStore> store = std::make_shared<FakeKeyValueStore>();
    std::shared_ptr<FakeProductAnalyticsSink> analytics = std::make_shared<FakeProductAnalyticsSink>();
};

TEST(ReminderSettingsTest, DefaultsEqualityAndTextForm) {
    const ReminderSettings defaults;
    // Smart scheduling is the one switch that starts off.
    for (const auto s : kReminderSettings) EXPECT_EQ(defaults.isOn(s), s != ReminderSetting::smartScheduling);
    const ReminderSettings changed =
        defaults.withSetting(ReminderSetting::practice, false).withSetting(ReminderSetting::smartScheduling, true);
    EXPECT_FALSE(changed.isOn(ReminderSetting::practice));
    EXPECT_TRUE(changed.smartScheduling());
    // Equality looks at the resulting values, so the order of the changes does not matter, and
    // switching both back gives the defaults again.
    EXPECT_EQ(changed, defaults.withSetting(ReminderSetting::smartScheduling, true).withSetting(ReminderSetting::practice, false));
    EXPECT_EQ(changed.withSetting(ReminderSetting::practice, true).withSetting(ReminderSetting::smartScheduling, false),
              defaults);
    EXPECT_EQ(changed.toString(), QStringLiteral("ReminderSettings(practice: false, smartScheduling: true, "
                                                 "streakAlerts: true, freezeUsed: true, comebacks: true)"));
    EXPECT_EQ(reminderSettingFromName(QStringLiteral("freezeUsed")), ReminderSetting::freezeUsed);
    // An unknown name gives no value, so a caller can tell it from a real switch.
    EXPECT_EQ(reminderSettingFromName(QStringLiteral("nope")), std::nullopt);
}

// The first notifier is destroyed at the end of the inner block; the second shares only the store
// with it, so what it knows must have been saved. Each switch has its own key, "reminders_"
// followed by its name.
TEST_F(ReminderSettingsNotifierTest, ChangesAreStoredAndSurviveARestart) {
    {
        ReminderSettingsNotifier notifier;
        EXPECT_EQ(notifier.state(), ReminderSettings());
        QSignalSpy changed(&notifier, &ReminderSettingsNotifier::changed);
        runTask(notifier.set(ReminderSetting::practice, false));
        runTask(notifier.set(ReminderSetting::smartScheduling, true, ReminderSettingSource::onboarding));
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(store->values.value(QStringLiteral("reminders_practice")), QVariant(false));
        EXPECT_EQ(store->values.value(QStringLiteral("reminders_smartScheduling")), QVariant(true));
    }
    ReminderSettingsNotifier restarted;
    EXPECT_FALSE(restarted.state().isOn(ReminderSetting::practice));
    EXPECT_TRUE(restarted.state().smartScheduling());
    runTask(restarted.set(ReminderSetting::practice, true));
    EXPECT_EQ(store->values.value(QStringLiteral("reminders_practice")), QVariant(true));
    // Practice is now stored as true, which is its default, so it no longer counts as changed. The
    // set depends on the value, not on whether a key exists.
    EXPECT_EQ(restarted.state().changedFromDefaults(), std::set{ReminderSetting::smartScheduling});
}

// Setting a switch to the value it already has emits no signal and writes nothing, yet the
// analytics event is still sent.
TEST_F(ReminderSettingsNotifierTest, AnUnchangedSwitchIsLoggedButNotStored) {
    ReminderSettingsNotifier notifier;
    QSignalSpy changed(&notifier, &ReminderSettingsNotifier::changed);
    runTask(notifier.set(ReminderSetting::comebacks, true, ReminderSettingSource::sync));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store->writeCount, 0);
    // The event may arrive after `set` has finished, so the test waits for it before reading the
    // first entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !analytics->events.empty(); }, 5000));
    EXPECT_EQ(analytics->events[0].first, QStringLiteral("reminder_setting_changed"));
    EXPECT_EQ(analytics->events[0].second["setting"], "comebacks");
    EXPECT_EQ(analytics->events[0].second["state"], "on");
    EXPECT_EQ(analytics->events[0].second["source"], "sync");
}

// One unreadable value spoils the whole load: practice was validly stored as false, but the state
// is still the full defaults. The notifier reports itself ready all the same, so code waiting for
// it is not held up.
TEST_F(ReminderSettingsNotifierTest, AStoredTextMakesLoadingFailToDefaults) {
    QTemporaryDir dir;
    auto ini = std::make_shared<IniKeyValueStore>(dir.filePath(QStringLiteral("preferences.ini")));
    ini->setBool(QStringLiteral("reminders_practice"), false);
    ini->setString(QStringLiteral("reminders_comebacks"), QStringLiteral("maybe"));
    // Replaces the fixture's store, and has to come before the notifier is built, which loads at
    // once.
    keyValueStorePod.overrideWith(ini);
    ReminderSettingsNotifier failed;
    EXPECT_EQ(failed.state(), ReminderSettings());
    EXPECT_TRUE(failed.isReady());
}

TEST_F(ReminderSettingsNotifierTest, AFailedSaveKeepsTheNewStateInMemory) {
    ReminderSettingsNotifier notifier;
    // Set after construction, so that only the save fails. The new value stays in memory and `set`
    // ends normally.
    store->failWrites = true;
    runTask(notifier.set(ReminderSetting::streakAlerts, false));
    EXPECT_FALSE(notifier.state().isOn(ReminderSetting::streakAlerts));
}

}  // namespace
}  // namespace tavirol::test
