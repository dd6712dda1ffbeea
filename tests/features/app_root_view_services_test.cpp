// AppRootViewServices under the root view: what a change of the interface language and
// the application's lifecycle reach in the real reminders service, widget feed and
// quick-action service. Only the platform layers (channels, notifications, lifecycle,
// cloud) are fakes; the quiet times run on hand-moved timers.
#include "features/app/app_lifecycle_reactor.h"
#include "features/app/app_root.h"

#include "services/i18n/i18n_service.h"
#include "services/local_notifications/local_notifications_service.h"
#include "services/firebase/cloud_test_base.h"
#include "shared/services/app_shortcuts/app_shortcuts_service.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/services/home_widget/home_widget_settings.h"
#include "shared/services/home_launch_requests.h"
#include "shared/services/reminders/reminders_service.h"
#include "support/fake_app_shell.h"
#include "support/fake_cloud_auth.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_local_notifications.h"
#include "support/fake_method_channel.h"
#include "support/fake_reminder_sources.h"

#include <QSignalSpy>
#include <functional>

namespace tavirol::test {
namespace {

// Answers false to each launch request and records nothing; the tests here do not look at
// launches.
class NoHomeLaunch final : public HomeLaunchRequests {
public:
    bool request(const QString&) override { return false; }
};

// What a step reached, read after it.
struct Reached {
    bool replan = false;          // the reminders service re-planned after its quiet time
    bool widgetRefresh = false;   // the widget feed waits 2 s, then refreshes
    bool widgetPassAtOnce = false;  // a widget refresh ran without waiting
    bool widgetTap = false;       // the widget was asked whether it opened the application
    bool menu = false;            // the quick-action menu was sent
    // Compares all five fields, so a row also fails on an effect it does not name, because unnamed
    // fields default to false.
    bool operator==(const Reached&) const = default;
};

// Lets GoogleTest print both sides of a failed comparison in words, for example "{replan 1, widget
// refresh 0, ...}", in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Reached& r) {
    return out << "{replan " << r.replan << ", widget refresh " << r.widgetRefresh << ", widget pass at once "
               << r.widgetPassAtOnce << ", widget tap " << r.widgetTap << ", menu " << r.menu << "}";
}

class AppRootViewServicesTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        debounceTimersPod.overrideWith(timers);
        appLifecyclePod.overrideWith(lifecycle);
        cloudAuthPod.overrideWith(std::make_shared<FakeCloudAuth>());
        localNotificationsPod.overrideWith(std::make_shared<FakeLocalNotifications>());
        reminderSourcesPod.overrideWith(std::make_shared<QuietReminderSources>());
        homeLaunchRequestsPod.overrideWith(std::make_shared<NoHomeLaunch>());
        // Any name other than the quick-action channel gets the widget channel, so a service that
        // opens a further channel would add its calls to the widget's counts.
        methodChannelPod.overrideWith([this](const QString& name) -> std::shared_ptr<MethodChannel> {
            return name == AppShortcutsService::kChannel ? shortcutsChannel : widgetChannel;
        });
        HomeWidgetService::Hooks hooks;
        // Fixed to true because this fixture does not run the one-time initialisation.
        hooks.isAppInitialized = [] { return true; };
        hooks.deck = [] { return HomeWidgetService::DeckState{true, {}}; };
        hooks.console = [](const QString&) {};
        // The test keeps the same instance that the provider hands out, so it can call updateSoon
        // and read isUpdatePending on the feed the application uses.
        feed = std::make_shared<HomeWidgetService>(hooks);
        homeWidgetServiceProvider.overrideWith(feed);
        const QHash<QString, QByteArray> files{
            {"translations/source.csv", "key,en-US,de-DE\n"},
            {"translations/en-US.json", R"({"app_shortcuts.lesson": "Lesson"})"},
            {"translations/de-DE.json", R"({"app_shortcuts.lesson": "Lektion"})"},
        };
        // The files are captured by value because the loader lives on inside the service after
        // SetUp returns. A path outside the table yields nullopt.
        auto i18n = std::make_shared<I18nService>([files](const QString& path) -> std::optional<QByteArray> {
            if (!files.contains(path)) return std::nullopt;
            return files.value(path);
        });
        i18n->initSync();
        i18nServicePod.overrideWith(i18n);
        runTask(homeWidgetSettingsProvider().ready());
        // The quick-action service runs once the one-time initialisation has finished.
        appShortcutsServicePod().start();
        // Waits for the first menu, so that it belongs to the starting state and is not counted as
        // an effect of the first step. A fatal failure in SetUp makes GoogleTest skip the test
        // body.
        ASSERT_TRUE(waitUntil([this] { return shortcutsChannel->count(QStringLiteral("setMenu")) == 1; }, 20000));
    }

    RemindersService& reminders() { return remindersServiceProvider(); }

    // Runs the step and reads what it reached; every wait it started has ended after.
    Reached reachedBy(const std::function<void()>& step) {
        const int menus = shortcutsChannel->count(QStringLiteral("setMenu"));
        const int taps = widgetChannel->count(QStringLiteral("takeOpened"));
        // Both spies exist before the step runs, so signals emitted during the step itself are
        // caught too.
        QSignalSpy replanned(&reminders(), &RemindersService::replanned);
        QSignalSpy passes(feed.get(), &HomeWidgetService::passEnded);
        // A widget pass asks the widget whether it is placed as its first call.
        const int widgetPasses = widgetChannel->count(QStringLiteral("isPlaced"));
        step();
        Reached r;
        r.widgetPassAtOnce = widgetChannel->count(QStringLiteral("isPlaced")) > widgetPasses;
        // The pass has to end here, or its remaining work would run into the next step's readings.
        if (r.widgetPassAtOnce) EXPECT_TRUE(waitUntil([&] { return !passes.isEmpty(); }, 20000));
        r.widgetTap = widgetChannel->count(QStringLiteral("takeOpened")) > taps;
        r.menu = shortcutsChannel->count(QStringLiteral("setMenu")) > menus;
        r.widgetRefresh = feed->isUpdatePending();
        // The reminders' quiet time, then the widget's wait.
        timers->advance(RemindersService::kQuietMs - 1);
        EXPECT_TRUE(replanned.isEmpty() && !reminders().isReplanning()) << "a re-plan ran before its quiet time";
        timers->advance(1);
        // Right after the advance a re-plan may be running or already done, so either sign counts.
        // If neither is there, the short circuit skips the 20-second wait, which keeps steps
        // without a re-plan quick.
        r.replan = (reminders().isReplanning() || !replanned.isEmpty()) &&
                   waitUntil([&] { return !replanned.isEmpty() && !reminders().isReplanning(); }, 20000);
        if (r.widgetRefresh) {
            // Drops a pass that ran at once, so only the delayed one can satisfy the checks below.
            passes.clear();
            // kQuietMs has already elapsed, so this brings the total to kDefaultDelayMs - 1; with
            // the 2 s wait that is 1999 ms, and the last advance makes 2000. The sum requires
            // kDefaultDelayMs to be greater than kQuietMs.
            timers->advance(HomeWidgetService::kDefaultDelayMs - RemindersService::kQuietMs - 1);
            EXPECT_TRUE(passes.isEmpty() && feed->isUpdatePending()) << "the widget refreshed before its wait";
            timers->advance(1);
            EXPECT_TRUE(waitUntil([&] { return !passes.isEmpty(); }, 20000)) << "the widget never refreshed";
        }
        return r;
    }

    // One hand-moved clock serves both the reminders and the widget feed, which is why a single
    // advance counts towards both waits.
    std::shared_ptr<ManualDebounceTimers> timers = std::make_shared<ManualDebounceTimers>();
    std::shared_ptr<FakeAppLifecycle> lifecycle = std::make_shared<FakeAppLifecycle>();
    std::shared_ptr<FakeMethodChannel> widgetChannel = std::make_shared<FakeMethodChannel>(HomeWidgetService::kChannel);
    std::shared_ptr<FakeMethodChannel> shortcutsChannel =
        std::make_shared<FakeMethodChannel>(AppShortcutsService::kChannel);
    std::shared_ptr<HomeWidgetService> feed;
};

using S = AppLifecycleState;

TEST_F(AppRootViewServicesTest, LanguageAndLifecycleReachTheRemindersTheWidgetAndTheQuickActions) {
    AppRoot root;
    // Called by hand, since no QML engine builds the component here.
    root.componentComplete();
    const auto setLanguage = [](const char* tag) {
        // The assertion also holds for the language already in use: setLocale has to return true
        // there while reaching nothing.
        ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(QString::fromLatin1(tag))));
    };
    struct Case {
        const char* step;
        std::function<void()> act;
        Reached expected;
    };
    // The rows run in order on the same objects, and each starts from the state the previous one
    // left. The second needs German already chosen, and the repeated resume needs the return to
    // the foreground before it, so rows cannot be moved or removed freely.
    const std::vector<Case> cases = {
        {"the interface language changed", [&] { setLanguage("de-DE"); }, {.replan = true, .menu = true}},
        {"the same language chosen again", [&] { setLanguage("de-DE"); }, {}},
        {"focus lost and regained", [&] {
             // Losing focus without being hidden or paused does not count as going away, so this
             // resume reaches nothing, unlike the one after the pause below.
             lifecycle->report(S::inactive);
             lifecycle->report(S::resumed);
         }, {}},
        {"a widget refresh waiting, then hidden and paused", [&] {
             // Starts the delayed refresh. Leaving the foreground must run it at once and leave
             // nothing pending, so the row expects widgetPassAtOnce without widgetRefresh.
             feed->updateSoon();
             lifecycle->report(S::hidden);
             lifecycle->report(S::paused);
         }, {.widgetPassAtOnce = true}},
        {"back in the foreground", [&] { lifecycle->report(S::resumed); },
         {.replan = true, .widgetRefresh = true, .widgetTap = true}},
        {"resumed again without going away", [&] { lifecycle->report(S::resumed); }, {}},
        {"the interface language changed back", [&] { setLanguage("en-US"); }, {.replan = true, .menu = true}},
    };
    for (const Case& c : cases) {
        // Adds the step's name to failures inside reachedBy as well, whose lines are the same for
        // each row.
        SCOPED_TRACE(c.step);
        EXPECT_EQ(reachedBy(c.act), c.expected);
    }
}

TEST_F(AppRootViewServicesTest, ThePermissionReportOnStartWaitsForTheFirstSignedInUser) {
    // Replaces the fixture's instance, to which no handle is kept, because this test has to set
    // the user itself later.
    auto auth = std::make_shared<FakeCloudAuth>();
    cloudAuthPod.overrideWith(auth);
    store->documents[QStringLiteral("users/u1")] = Json{{"uid", "u1"}};
    // Scripted before any report can be sent, so the request finds its answer ready.
    backend.script("POST", "/api/v1/public/analytics/events", ScriptedAnswer::json(Json::object(), 201));
    // This is the source of "denied" in the report expected at the end.
    push->status = PushAuthorizationStatus::denied;
    runTask(remoteConfigPod().init());
    // Rebuilds the list from the recorded requests on every call, so it can be polled, and keeps
    // only custom_data so the comparison does not depend on the rest of the body.
    const auto reports = [this] {
        std::vector<Json> out;
        for (const auto& r : backend.requests())
            if (r.path == "/api/v1/public/analytics/events") out.push_back(r.jsonBody()["custom_data"]);
        return out;
    };

    AppRootViewServices services;
    services.reportPermissionOnStart();  // nobody signed in yet: the report waits
    // Gives a report sent too early the chance to go out; without this pass the empty list would
    // prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports().empty());
    signInCloud(account());
    auth->setUser(account());
    ASSERT_TRUE(waitUntil([&] { return !reports().empty(); }, 20000));
    // Comparing the whole vector demands exactly one report with exactly these two fields. The
    // parentheses keep the inner commas from splitting the macro's arguments, which braces alone
    // do not do.
    EXPECT_EQ(reports(), std::vector<Json>{(Json{{"state", "denied"}, {"source", "app_start"}})});
}

}  // namespace
}  // namespace tavirol::test
