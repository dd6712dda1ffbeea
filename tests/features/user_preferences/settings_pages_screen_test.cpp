// The My words, reminder, reminder-time and home-widget pages and the debug sheet drawn in
// the root view with their English texts. Pictures go to <build>/screenshots/.
#include "core/navigation/app_navigation.h"
#include "features/profile/debug/debug_menu.h"
#include "features/user_preferences/home_widget_settings_view_model.h"
#include "features/user_preferences/reminder_settings_view_model.h"
#include "features/user_preferences/user_preferences_ports.h"
#include "features/user_preferences/user_words_management_view_model.h"
#include "platform/app_lifecycle.h"
#include "platform/haptics.h"
#include "platform/method_channel.h"
#include "platform/product_analytics_sink.h"
#include "platform/push_messaging.h"
#include "platform/reduced_motion.h"
#include "platform/share_sheet.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/services/reminders/reminder_settings.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"
#include "support/fake_app_shell.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_auth.h"
#include "support/fake_haptics.h"
#include "support/fake_method_channel.h"
#include "support/fake_reduced_motion.h"
#include "support/fake_share_sheet.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/test_environment.h"

#include <QFile>
#include <QQuickItem>

namespace tavirol::test {
namespace {

// Drives the settings pages and the debug sheet in the loaded root view: a test opens a route,
// finds items by name, clicks them, and checks texts, routes and what the fakes recorded. One
// fixture serves all the suites; it signs in u1, replaces the account and the platform services
// with fakes, and goes to the home route. What a page reads when it opens, such as the push
// status, the hour, the terms or the widget's placement, has to be set before open() is called.
// Pages load and answer over time, so most checks follow a wait.
class ScreenPairSource final : public SettingsPairSource {
public:
    // The same two languages as the course that addTerms() stores, so resetting the current pair
    // reaches those terms.
    LanguagePair pair() const override { return LanguagePair::fromLanguageCodes(QStringLiteral("es"), QStringLiteral("en")); }
};

class ScreenUsualTime final : public ReminderStatusSource {
public:
    std::optional<int> minutes;
    ReminderMenuState state() const override { return {.usualPracticeMinutes = minutes}; }
};

// Records only the saved hours. The permission request is refused, and the reward and the dialog
// do nothing, as no screen test here depends on them.
class ScreenReminderPort final : public ReminderPagePort {
public:
    std::int64_t hour = 11;
    QStringList calls;
    std::int64_t profileHour() const override { return hour; }
    void setNotificationTime(std::int64_t n, std::optional<std::int64_t> p) override {
        calls << QStringLiteral("set %1 from %2").arg(n).arg(p ? QString::number(*p) : "none");
    }
    QCoro::Task<bool> requestNotificationPermission() override { co_return false; }
    void reportReminderEnabled() override {}
    QCoro::Task<void> showGoToAppSettingsDialog() override { co_return; }
};

class SettingsPagesScreenFixture : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        loadClosedLoopbackEnvironment();
        signIn(QStringLiteral("u1"));
        // The account the export and the resets read their user from.
        auth = std::make_shared<FakeCloudAuth>();
        // The uid has to be the one used by signIn() above and by addTerms(). With another one the
        // export and the resets would look for the terms of a different user.
        auth->user = CloudUser{.uid = QStringLiteral("u1"), .isAnonymous = false, .email = QStringLiteral("u1@tavirol.test")};
        cloudAuthPod.overrideWith(auth);
        settingsPairSourcePod.overrideWith(std::make_shared<ScreenPairSource>());
        haptics = std::make_shared<FakeHaptics>();
        hapticsPod.overrideWith(haptics);
        share = std::make_shared<FakeShareSheet>();
        shareSheetPod.overrideWith(share);
        push = std::make_shared<FakePushMessaging>();
        pushMessagingPod.overrideWith(push);
        usual = std::make_shared<ScreenUsualTime>();
        reminderStatusSourcePod.overrideWith(usual);
        port = std::make_shared<ScreenReminderPort>();
        reminderPagePortPod.overrideWith(port);
        channel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
        // The pod holds a factory that takes a channel name. This one ignores the name and returns
        // the same fake each time, so answers set on channel reach the page however often it asks
        // for one. The lambda's copy of the pointer keeps the fake alive.
        methodChannelPod.overrideWith([ch = channel](const QString&) { return std::shared_ptr<MethodChannel>(ch); });
        productAnalyticsSinkPod.overrideWith(std::make_shared<FakeProductAnalyticsSink>());
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
        lifecycle = std::make_shared<FakeAppLifecycle>();
        appLifecyclePod.overrideWith(lifecycle);
        // The preferences are loaded to the end before any page is built, so the pages do not
        // start on values that are still being read.
        run(userPreferencesPod().ready());
        appNavigationPod().setTransitionScale(0);
        // A failed ASSERT in SetUp() keeps the test body from running, so the tests can count on
        // standing on the home route.
        ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/home")));
    }
    // Pushes the route over the home page and waits for the item named after it, for example
    // page_settingsMyWords for settingsMyWords, then for the animations to end. The result of the
    // push is not looked at: a route that does not open shows up as a wait that fails, and the
    // caller prints the harness's errors.
    bool open(ScreenHarness& h, const char* route) {
        if (!h.loadRootView()) return false;
        appNavigationPod().pushNamed(QString::fromLatin1(route));
        const QString page = QStringLiteral("page_") + QString::fromLatin1(route);
        return h.waitFor([&] { return h.find(page) != nullptr; }) && h.waitForAnimations();
    }
    // Stores the terms in the Spanish course and loads it as the current deck.
    void addTerms(const QStringList& texts) {
        const LearningCourse course = storeCourse(QStringLiteral("en-US_es-ES"), QStringLiteral("u1"));
        std::vector<WordRef> terms;
        for (const auto& t : texts) {
            // Each term gets a translation made from its text, such as "uno (en)", and belongs to
            // u1 like the course.
            terms.push_back(std::make_shared<WordIsar>(WordIsar::create(
                QStringLiteral("u1"), {.languagePair = course.languagePair(), .text = t, .translation = t + QStringLiteral(" (en)")})));
        }
        run(wordsServicePod().saveTermsList(std::move(terms)));
        // Loading comes after saving, because the deck is filled from what is stored by then.
        run(wordsServicePod().loadDeckForCourse(course, true));
        // The terms were moved away above, so the count is taken from texts. ASSERT_EQ returns
        // from the function it stands in, which is why this helper has to stay void.
        ASSERT_EQ(wordsServicePod().currentDeck().size(), std::size_t(texts.size()));
    }
    static QString tr(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }

    std::shared_ptr<FakeCloudAuth> auth;
    std::shared_ptr<FakeHaptics> haptics;
    std::shared_ptr<FakeShareSheet> share;
    std::shared_ptr<FakePushMessaging> push;
    std::shared_ptr<ScreenUsualTime> usual;
    std::shared_ptr<ScreenReminderPort> port;
    std::shared_ptr<FakeMethodChannel> channel;
    std::shared_ptr<FakeAppLifecycle> lifecycle;
};

using UserPreferencesMyWordsScreenTest = SettingsPagesScreenFixture;

TEST_F(UserPreferencesMyWordsScreenTest, ExportsTheTermsAndAsksBeforeAReset) {
    addTerms({"uno", "dos", "tres"});
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsMyWords")) << h.lastErrors().toStdString();
    // The title is built from the language pair, so the test checks only its start and the arrow
    // rather than the full wording.
    const QString resetTitle = h.find(QStringLiteral("resetCurrentTile"))->property("title").toString();
    EXPECT_TRUE(resetTitle.startsWith(QStringLiteral("Reset ")) && resetTitle.contains(QStringLiteral("→"))) << resetTitle.toStdString();
    h.savePng(QStringLiteral("settings_my_words"));

    ASSERT_TRUE(h.click(QStringLiteral("exportWordsTile")));
    // The tile only starts the export. The file can be read once the share sheet has been called
    // with it, and the log is printed if that never happens.
    ASSERT_TRUE(h.waitFor([&] { return !share->calls.empty(); })) << logText().toStdString();
    ASSERT_EQ(share->calls.front().files.size(), 1);
    QFile file(share->calls.front().files.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding of accented letters.
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(share->calls.front().subject, QStringLiteral("Tavirol Words Export"));
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral("/tavirol_words_export.csv")));
    // The export has to be over before the reset tiles are tried, so that the two operations do
    // not overlap.
    EXPECT_TRUE(h.waitFor([] { return userWordsManagementViewModelProvider().state() == DataManagementState::idle; }));

    haptics->calls.clear();
    ASSERT_TRUE(h.click(QStringLiteral("resetAllTile")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_confirmWordsReset")) != nullptr; }));
    EXPECT_EQ(haptics->calls, QStringList{"light"}) << "reset all has no haptic of its own, only its sheet's";
    // Closes the top sheet with the answer false, as if the user had declined, so the terms are
    // still there for the second reset.
    appNavigationPod().closeSheet(appNavigationPod().rootStack().back().key, false);
    // The next sheet has the same page name. Without waiting for this one to go, the later wait
    // could find the old sheet and pass too early.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_confirmWordsReset")) == nullptr; }));

    haptics->calls.clear();
    ASSERT_TRUE(h.click(QStringLiteral("resetCurrentTile")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("page_confirmWordsReset")) != nullptr; }));
    // The order matters: the tile's own "selection" comes first, then the "light" of the sheet
    // that opens.
    EXPECT_EQ(haptics->calls, (QStringList{"selection", "light"}));
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("confirmButton")), tr("userPreferences.dataManagement.resetCurrent.confirm"));
    h.savePng(QStringLiteral("settings_my_words_confirm_reset"));
    ASSERT_TRUE(h.click(QStringLiteral("confirmButton")));
    // Both conditions are needed: the deck may already be empty while the view model is still at
    // work.
    EXPECT_TRUE(h.waitFor([] { return wordsServicePod().currentDeck().empty() &&
                                      userWordsManagementViewModelProvider().state() == DataManagementState::idle; }));
}

using NotificationSettingsScreenTest = SettingsPagesScreenFixture;

TEST_F(NotificationSettingsScreenTest, RefusedNotificationsShowTheBanner) {
    push->status = PushAuthorizationStatus::denied;
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsReminders")) << h.lastErrors().toStdString();
    // find() answers visible items only: the banner shows once the refusal is read.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("notificationsOffBanner")) != nullptr; }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("settings_reminders_refused"));
    // A refusal does not lock the page: the time row still leads to the page where the hour is
    // chosen.
    ASSERT_TRUE(h.click(QStringLiteral("reminderTimeTile")));
    EXPECT_TRUE(h.waitFor([] { return appNavigationPod().currentRouteNameText() == QStringLiteral("notificationsScheduleScreen"); }));
}

TEST_F(NotificationSettingsScreenTest, SmartTimingDimsTheTimeRow) {
    push->status = PushAuthorizationStatus::authorized;
    // Dimming needs a usual time and the smart switch together. Both are in place before the page
    // opens, so the row is already dimmed when it is first looked at.
    usual->minutes = 7 * 60 + 45;
    run(reminderSettingsProvider().set(ReminderSetting::smartScheduling, true));
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsReminders")) << h.lastErrors().toStdString();
    auto* row = h.find(QStringLiteral("reminderTimeTile"));
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->opacity(), 0.4);
    EXPECT_FALSE(h.find(QStringLiteral("notificationsOffBanner"))) << "allowed notifications show no banner";
    h.savePng(QStringLiteral("settings_reminders_smart_dimmed"));
    h.click(row);
    // No wait can be written for something that must not happen. Settling gives a wrong navigation
    // the time to show before the route is compared.
    h.settle();
    EXPECT_EQ(appNavigationPod().currentRouteNameText(), QStringLiteral("settingsReminders")) << "the dimmed row is inert";
}

using UserPreferencesSetNotificationsTimeScreenTest = SettingsPagesScreenFixture;

TEST_F(UserPreferencesSetNotificationsTimeScreenTest, TheLastHourIs24AndSaveStoresBothHours) {
    // 24 is the upper end of the hours and has to appear as 24:00, not as 00:00 of the next day.
    port->hour = 24;
    ScreenHarness h;
    ASSERT_TRUE(open(h, "notificationsScheduleScreen")) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("reminderHourText")), QStringLiteral("24:00"));
    EXPECT_EQ(h.text(QStringLiteral("saveReminderTimeButton")), QStringLiteral("Save"));
    h.savePng(QStringLiteral("reminder_time_24"));
    ASSERT_TRUE(h.click(QStringLiteral("saveReminderTimeButton")));
    EXPECT_TRUE(h.waitFor([] { return appNavigationPod().currentRouteNameText() != QStringLiteral("notificationsScheduleScreen"); }));
    // Nothing was chosen on the page, so the new and the previous hour are both the profile's 24.
    // Saving without a change still stores.
    EXPECT_EQ(port->calls, QStringList{"set 24 from 24"});
}

using HomeWidgetSettingsScreenTest = SettingsPagesScreenFixture;

TEST_F(HomeWidgetSettingsScreenTest, NotPlacedOffersToAddThenPlaced) {
    addTerms({"uno", "dos", "tres"});
    // Both answers are set before the page opens: the placement is asked for by the page itself,
    // the pin only after the click on the add button.
    channel->answer("isPlaced", FakeMethodChannel::value(false));
    channel->answer("requestPin", FakeMethodChannel::value(false));
    ScreenHarness h;
    ASSERT_TRUE(open(h, "settingsHomeWidget")) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("homeWidgetAddBlock")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_FALSE(h.find(QStringLiteral("homeWidgetPreviewEmpty"))) << "the user's own terms show";
    const QString word = h.text(QStringLiteral("homeWidgetPreviewWord"));
    // Which of the three terms is shown is left open, so any of them passes. The preview writes
    // the first letter large: the stored "uno" appears as "Uno".
    EXPECT_TRUE(QStringList({"Uno", "Dos", "Tres"}).contains(word)) << word.toStdString();
    h.savePng(QStringLiteral("settings_home_widget_not_placed"));

    // a refused pin leads to the guide; back from it the placement is asked again
    ASSERT_TRUE(h.click(QStringLiteral("homeWidgetAddButton")));
    ASSERT_TRUE(h.waitFor([] { return appNavigationPod().currentRouteNameText() == QStringLiteral("settingsHomeWidgetGuide"); }));
    // Changed while the guide is still on top, so the question asked on the way back gets the new
    // answer.
    channel->answer("isPlaced", FakeMethodChannel::value(true));
    ASSERT_TRUE(appNavigationPod().pop());
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("homeWidgetPlacedStatus")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("homeWidgetPlacedText")), tr("home_widget.placed.status"));
    h.savePng(QStringLiteral("settings_home_widget_placed"));
}

using DebugModalScreenTest = SettingsPagesScreenFixture;

TEST_F(DebugModalScreenTest, TheSheetListsTheTools) {
    ScreenHarness h;
    // Only the root view is loaded here, without open(), because the debug sheet is not a route of
    // its own: openDebugModal() puts it over whatever page is showing.
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    openDebugModal();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("debugModal")) != nullptr; }));
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("debugModalTitle")), QStringLiteral("Debug actions"));
    auto* first = h.find(QStringLiteral("debugAction_0"));
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->height(), 64);
    h.savePng(QStringLiteral("debug_menu_sheet"));
    // a tool runs and the sheet stays open
    // The sheet lives in the root view's modal layer, not under the page.
    auto* sheet = h.find(QStringLiteral("debugMenuSheet"));
    ASSERT_TRUE(sheet);
    // The model is found by its type among the sheet's children, so the test runs the same list of
    // tools that the sheet displays.
    auto* tools = sheet->findChild<DebugActionsModel*>();
    ASSERT_TRUE(tools);
    // The position is looked up by label, so tools can be added or reordered without breaking the
    // test. A label that is gone gives -1, which the next line stops before it is used as an
    // index.
    const int toast = static_cast<int>(tools->labels().indexOf(QStringLiteral("Test info toast single line")));
    ASSERT_GE(toast, 0);
    tools->run(toast);
    // Read without a wait: the tool has to set the toast's text before run() returns.
    EXPECT_EQ(toastServicePod().text(), QStringLiteral("This is a toast"));
    EXPECT_TRUE(h.find(QStringLiteral("debugModal")));
}

}  // namespace
}  // namespace tavirol::test
