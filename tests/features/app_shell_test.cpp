// The root view's reactions (lifecycle, locale, switches), the global error handler and
// the reset guard, and the platform lifecycle's mapping of desktop window events.
#include "features/app/app_lifecycle_reactor.h"
#include "features/app/app_root.h"
#include "features/app/global_error_handler.h"

#include "base/errors/app_error.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "platform/crash_reporter.h"
#include "shared/models/user_preference.h"
#include "shared/stores/feedback_switches.h"
#include "support/fake_app_shell.h"
#include "support/fake_cloud.h"
#include "support/log_text.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QQmlError>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// The key of a failing step's error: one per step, so each step's failure is told apart in the log.
QString stepFailedKey(const QString& step) { return QStringLiteral("common.errors.failed_") + step; }

// Records each call; the step named `failing` throws an AppError with stepFailedKey(name).
class RecordingRootViewServices final : public RootViewServices {
public:
    QStringList calls;
    QString failing;
    void logAppOpen() override { step("logAppOpen"); }
    void logAppInBackground() override { step("logAppInBackground"); }
    void logAppIsDetached() override { step("logAppIsDetached"); }
    void reportLaunch() override { step("reportLaunch"); }
    void appOpenOnBackground() override { step("appOpenOnBackground"); }
    void appOpenOnResume() override { step("appOpenOnResume"); }
    void pauseJobs() override { step("pauseJobs"); }
    void resumeJobs() override { step("resumeJobs"); }
    void flushHomeWidget() override { step("flushHomeWidget"); }
    void updateHomeWidgetSoon() override { step("updateHomeWidgetSoon"); }
    void countOpenedFromWidget() override { step("countOpenedFromWidget"); }
    void setTimeZone() override { step("setTimeZone"); }
    void reportPermissionIfChanged() override { step("reportPermissionIfChanged"); }
    void retryDeferredBootstrap() override { step("retryDeferredBootstrap"); }
    void replanReminders() override { step("replanReminders"); }
    void updateShortcutsMenu() override { step("updateShortcutsMenu"); }
    void reportPermissionOnStart() override { step("reportPermissionOnStart"); }
    // The callback is kept instead of run, so a test decides when the remote config counts as
    // ready. The context object is ignored, so the callback may be called only while its owner
    // lives. If this step is the failing one, the throw comes before the store and onReady stays
    // empty.
    void whenRemoteConfigReady(QObject*, std::function<void()> then) override {
        step("whenRemoteConfigReady");
        onReady = std::move(then);
    }
    void enforceUiLanguagePolicy() override { step("enforceUiLanguagePolicy"); }
    std::function<void()> onReady;

private:
    // The name is appended before the throw, so a failing step still shows in calls. With failing
    // set to "reportLaunch", the AppError carries the key common.errors.failed_reportLaunch, which
    // a test can look for in the log.
    void step(const char* name) {
        calls << QString::fromLatin1(name);
        if (failing == calls.last()) throw AppError("the step failed", stepFailedKey(failing));
    }
};

using S = AppLifecycleState;

const QStringList kBackground = {"logAppInBackground", "appOpenOnBackground", "pauseJobs", "flushHomeWidget"};
const QStringList kReturnSignedOut = {"logAppOpen",   "appOpenOnResume",      "setTimeZone",
                                      "retryDeferredBootstrap", "resumeJobs", "replanReminders",
                                      "updateHomeWidgetSoon", "countOpenedFromWidget"};

class AppLifecycleReactorTest : public test::TempDirTest {
protected:
    // Must stay declared before the reactor: members are built in this order, and the reactor is
    // initialised from this pointer.
    std::shared_ptr<RecordingRootViewServices> services = std::make_shared<RecordingRootViewServices>();
    AppLifecycleReactor reactor{services};
    QStringList run(const std::vector<S>& states) {
        services->calls.clear();
        for (S s : states) reactor.onLifecycle(s);
        return services->calls;
    }
};

// Leaving counts once, whether it is seen as hidden and paused or as paused alone, and a return
// does its steps only if such a leaving came before it. Inactive is not a leaving, so inactive
// followed by resumed gives no steps.
TEST_F(AppLifecycleReactorTest, StepsForSequencesOfStates) {
    QStringList returnSignedIn = kReturnSignedOut;
    // Index 3 is just after setTimeZone and before retryDeferredBootstrap, the place where the
    // reactor reports the permission for a signed-in user.
    returnSignedIn.insert(3, QStringLiteral("reportPermissionIfChanged"));
    struct Case {
        const char* what;
        std::vector<S> states;
        QStringList expected;
        bool signedIn = false;
    };
    // For paused, resumed, resumed the count is 4 steps for leaving, 8 for the first return and 0
    // for the second, 12 in all: the first return uses up the leaving.
    const std::vector<Case> cases = {
        {"hidden then paused: background once", {S::hidden, S::paused}, kBackground},
        {"paused alone", {S::paused}, kBackground},
        {"inactive then resumed: nothing", {S::inactive, S::resumed}, {}},
        {"resume without background: nothing", {S::resumed}, {}},
        {"background and back", {S::hidden, S::paused, S::resumed}, kBackground + kReturnSignedOut},
        {"two resumes after one background", {S::paused, S::resumed, S::resumed}, kBackground + kReturnSignedOut},
        {"signed in: the permission is reported", {S::paused, S::resumed}, kBackground + returnSignedIn, true},
        {"detached", {S::detached}, {"logAppIsDetached"}},
    };
    for (const auto& c : cases) {
        if (c.signedIn) test::signIn(QStringLiteral("u-1")); else test::signOut();
        // A reactor remembers that the app has left the foreground. A new one for each row keeps
        // that memory from crossing rows, while the shared services only need their calls cleared.
        AppLifecycleReactor fresh{services};
        services->calls.clear();
        for (S s : c.states) fresh.onLifecycle(s);
        EXPECT_EQ(services->calls, c.expected) << c.what;
    }
}

// The first locale is only a starting point to compare with. Repeating it changes nothing; a
// different one replans the reminders and then resends the shortcuts menu, in that order.
TEST_F(AppLifecycleReactorTest, ALocaleChangeAfterTheFirstReplansAndResendsTheMenu) {
    reactor.onLocale(QStringLiteral("en-US"));
    EXPECT_TRUE(services->calls.isEmpty()) << "the first locale seen does nothing";
    reactor.onLocale(QStringLiteral("en-US"));
    EXPECT_TRUE(services->calls.isEmpty());
    reactor.onLocale(QStringLiteral("es-ES"));
    EXPECT_EQ(services->calls, (QStringList{"replanReminders", "updateShortcutsMenu"}));
}

TEST_F(AppLifecycleReactorTest, SwitchesFollowThePreferences) {
    struct Case {
        std::optional<bool> soundEffects;
        bool sounds;
        bool vibration;
        bool expectedSound;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false, true, false},  // no sound-effects value: follows the sounds
        {std::nullopt, true, false, true},
        {false, true, true, false},
        {true, false, false, true},
    };
    // The switches outlive a row. The expected sound runs off, on, off, on and the vibration on,
    // off, on, off, so from the second row on each pass must really change both values; a write
    // that did nothing would show.
    for (const auto& c : cases) {
        UserPreference p;
        p.enableSoundEffects = c.soundEffects;
        p.enableSounds = c.sounds;
        p.enableVibration = c.vibration;
        AppLifecycleReactor::applySwitches(p);
        EXPECT_EQ(soundEffectsOnPod().get(), c.expectedSound);
        EXPECT_EQ(vibrationOnPod().get(), c.vibration);
    }
}

// Drives the reactor through the root instead of directly. Both pods are overridden before the
// root is made, so it finds the fakes whether it looks them up on construction or on completion.
TEST_F(AppLifecycleReactorTest, TheRootFollowsThePlatformLifecycle) {
    auto lifecycle = std::make_shared<test::FakeAppLifecycle>();
    appLifecyclePod.overrideWith(lifecycle);
    rootViewServicesPod.overrideWith(services);
    AppRoot root;
    root.componentComplete();
    EXPECT_EQ(services->calls.mid(0, 3), (QStringList{"logAppOpen", "reportLaunch", "reportPermissionOnStart"}));
    ASSERT_TRUE(services->onReady);
    services->calls.clear();
    services->onReady();
    EXPECT_EQ(services->calls, QStringList{"enforceUiLanguagePolicy"});

    services->calls.clear();
    lifecycle->report(S::hidden);
    lifecycle->report(S::paused);
    EXPECT_EQ(services->calls, kBackground);
}

class AppRootTest : public test::TempDirTest {};

// A failing step of the start-up or of a lifecycle change is logged, not thrown; the
// start-up steps after a failing one still run.
TEST_F(AppRootTest, AFailingServiceStepIsLoggedNotThrown) {
    // The same four calls are expected whichever start-up step fails: the failing one is recorded
    // before it throws, and a shorter list would mean that one failure had ended the start-up.
    const QStringList startUp = {"logAppOpen", "reportLaunch", "reportPermissionOnStart", "whenRemoteConfigReady"};
    struct Case {
        QString failing;
        std::vector<S> lifecycle;  // reported after the start-up
        QStringList calls;
    };
    // The last row shows a different rule: within a lifecycle change a failure ends that change.
    // logAppInBackground throws, so appOpenOnBackground, pauseJobs and flushHomeWidget do not run
    // and the list ends there.
    const Case cases[] = {
        {"logAppOpen", {}, startUp},
        {"reportLaunch", {}, startUp},
        {"reportPermissionOnStart", {}, startUp},
        {"whenRemoteConfigReady", {}, startUp},
        {"logAppInBackground", {S::paused}, startUp + QStringList{"logAppInBackground"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.toStdString());
        auto lifecycle = std::make_shared<test::FakeAppLifecycle>();
        appLifecyclePod.overrideWith(lifecycle);
        auto services = std::make_shared<RecordingRootViewServices>();
        services->failing = c.failing;
        rootViewServicesPod.overrideWith(services);
        AppRoot root;
        ASSERT_NO_THROW(root.componentComplete());
        for (S s : c.lifecycle) ASSERT_NO_THROW(lifecycle->report(s));
        EXPECT_EQ(services->calls, c.calls);
        // The key names the step, for example [common.errors.failed_reportLaunch]. As no two rows
        // share a key, text logged by an earlier row cannot satisfy a later one.
        EXPECT_TRUE(test::logText().contains(u'[' + stepFailedKey(c.failing) + u']'));
    }
}

TEST(DesktopAppLifecycleTest, WindowEventsReportTheLifecycle) {
    using E = DesktopWindowEvent;
    struct Case {
        S from;
        E event;
        std::vector<S> expected;
    };
    // Minimising passes through hidden on its way to paused, so listeners get both. Focus events
    // move between resumed and inactive; a paused window ignores them and needs shown to come
    // back. After detached, shown gives no steps. An empty list means that the event changes
    // nothing.
    const std::vector<Case> cases = {
        {S::resumed, E::minimised, {S::hidden, S::paused}},
        {S::inactive, E::minimised, {S::hidden, S::paused}},
        {S::paused, E::minimised, {}},
        {S::paused, E::shown, {S::resumed}},
        {S::hidden, E::shown, {S::resumed}},
        {S::resumed, E::shown, {}},
        {S::resumed, E::focusLost, {S::inactive}},
        {S::paused, E::focusLost, {}},
        {S::inactive, E::focusGained, {S::resumed}},
        {S::paused, E::focusGained, {}},
        {S::resumed, E::quit, {S::detached}},
        {S::detached, E::shown, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lifecycleStepsFor(c.from, c.event), c.expected)
            << toString(c.from).toStdString() << " event " << int(c.event);
    }
    // The table tests the mapping alone; from here the object that keeps the state is tested. The
    // first minimised gives hidden and paused, one signal for each. The second starts from paused
    // and gives none, and shown gives resumed.
    DesktopAppLifecycle lifecycle;
    std::vector<S> seen;
    QObject::connect(&lifecycle, &AppLifecycle::stateChanged, [&](S s) { seen.push_back(s); });
    lifecycle.handle(E::minimised);
    lifecycle.handle(E::minimised);
    lifecycle.handle(E::shown);
    EXPECT_EQ(seen, (std::vector<S>{S::hidden, S::paused, S::resumed}));
}

// --- the global error handler ----------------------------------------------------------

TEST(GlobalErrorHandlerClassifierTest, WhichErrorsResetNavigation) {
    struct Case {
        QString library;
        const char* text;
        bool resets;
    };
    // Library and text decide together. The overflow text is let pass from the rendering library
    // but resets when the widgets library reports it, and the same TypeError resets from the
    // widgets library but not from script evaluation. With no library and no text the answer is to
    // reset.
    const std::vector<Case> cases = {
        {framework_library::imageResourceService, "Cannot open: file:///missing.png", false},
        {framework_library::imageResourceService, "anything at all", false},
        {framework_library::renderingLibrary, "A RenderFlex overflowed by 12 pixels on the right.", false},
        {framework_library::renderingLibrary, "RenderBox was not laid out", true},
        {framework_library::widgetsLibrary, "A RenderFlex overflowed by 12 pixels", true},
        {framework_library::widgetsLibrary, "TypeError: Cannot read property 'x' of undefined", true},
        {framework_library::scriptEvaluation, "TypeError: Cannot read property 'x' of undefined", false},
        {QString(), "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frameworkErrorResetsNavigation(c.library, QString::fromLatin1(c.text)), c.resets)
            << c.library.toStdString() << " / " << c.text;
    }

    // How QML engine warnings read.
    const std::vector<std::pair<const char*, bool>> qml = {
        {"QML Image: Cannot open: qrc:/missing.png", false},
        {"QML QQuickItem: Binding loop detected for property \"width\"", false},
        // A binding or handler that hits a script error leaves the screen as it was.
        {"TypeError: Cannot read property 'name' of null", false},
        {"ReferenceError: card is not defined", false},
        {"Unable to assign [undefined] to QString", false},
        // A screen that cannot be made, or an error thrown on purpose, still resets.
        {"Type WordListView unavailable", true},
        {"Required property view was not initialized", true},
        {"Error: the deck is gone", true},
        {"Cannot assign to non-existent property \"colour\"", true},
    };
    // Each description passes through frameworkErrorFromQml, which picks the library, and then
    // through the classifier, so a change in either can fail a row. The prefix matters:
    // "TypeError:" stays on the screen, while a plain "Error:" resets.
    for (const auto& [description, resets] : qml) {
        QQmlError e;
        e.setDescription(QString::fromLatin1(description));
        const auto fe = frameworkErrorFromQml(e);
        EXPECT_EQ(frameworkErrorResetsNavigation(fe.library, fe.text), resets) << description;
    }
}

// The guard has two separate conditions: no jump is pending, and at least five seconds have passed
// since the last one began. The attempt at t0 + 10 s fails although enough time has passed,
// because finish has not been called yet.
TEST(ResetLoopGuardTest, OneJumpPerFiveSecondsAndNoneWhilePending) {
    ResetLoopGuard guard;
    const Instant t0 = Instant::fromMillis(1'000'000);
    EXPECT_TRUE(guard.tryBegin(t0));
    EXPECT_FALSE(guard.tryBegin(t0.addSeconds(10))) << "pending";
    guard.finish();
    // One microsecond short of five seconds is refused and exactly five is allowed. The interval
    // runs from the successful begin at t0: had the refused attempt at t0 + 10 s moved it, t0 + 5
    // s would be refused too.
    EXPECT_FALSE(guard.tryBegin(t0.addMicros(4'999'999)));
    EXPECT_TRUE(guard.tryBegin(t0.addSeconds(5)));
}

class GlobalErrorHandlerTest : public test::TempDirTest {
protected:
    // Overriding SetUp replaces the base's version, so the base call is needed to keep its set-up.
    // With a transition scale of 0 the tests process events before reading the location and need
    // no timed wait.
    void SetUp() override {
        TempDirTest::SetUp();
        crashReporterPod.overrideWith(reporter);
        appNavigationPod().setTransitionScale(0);
    }
    std::shared_ptr<test::FakeCrashReporter> reporter = std::make_shared<test::FakeCrashReporter>();
    GlobalErrorHandler handler;
};

// Recording and jumping are separate: each of the three errors is reported and logged, but only
// the first gets past the reset guard.
TEST_F(GlobalErrorHandlerTest, AScreenFailingAtEveryBuildJumpsToAuthCheckOnce) {
    test::signIn(QStringLiteral("u-1"));
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/profile")));
    int resets = 0;
    QObject::connect(&handler, &GlobalErrorHandler::navigationReset, [&] { ++resets; });

    const FrameworkError error{framework_library::widgetsLibrary, QStringLiteral("TypeError: boom"),
                               QStringLiteral("at profile.qml:3")};
    handler.handleFrameworkError(error);
    handler.handleFrameworkError(error);  // while the first jump is pending
    QCoreApplication::processEvents();
    handler.handleFrameworkError(error);  // within 5 s of the first
    QCoreApplication::processEvents();

    EXPECT_EQ(resets, 1);
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/home")) << "authCheck sends a user home";
    ASSERT_EQ(reporter->reports.size(), 3u) << "every error is still recorded";
    // The first report is the one to examine: it was made before the jump, so its reason and page
    // still name the profile screen.
    const CrashReport& r = reporter->reports.front();
    EXPECT_TRUE(r.fatal);
    EXPECT_EQ(r.error, QStringLiteral("TypeError: boom"));
    EXPECT_EQ(r.stackTrace, QStringLiteral("at profile.qml:3"));
    EXPECT_EQ(r.reason, QStringLiteral("framework error! Library: \"widgets library\" Screen: \"profile\""));
    EXPECT_EQ(r.information, (QStringList{QStringLiteral("uid: u-1"), QStringLiteral("page: profile")}));
    EXPECT_EQ(test::logText().count(QStringLiteral("framework error! Library")), 3);
}

TEST_F(GlobalErrorHandlerTest, RecoverableErrorsNeitherRecordNorMove) {
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    handler.handleFrameworkError({framework_library::imageResourceService, QStringLiteral("Cannot open: x.png"), {}});
    handler.handleFrameworkError(
        {framework_library::renderingLibrary, QStringLiteral("A RenderFlex overflowed by 3 pixels"), {}});
    // Lets any queued jump run first; without it an unchanged location would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/welcome"));
    EXPECT_FALSE(handler.resetGuard().isPending());
}

// Follows a QML warning from conversion to log. The conversion gives it the script evaluation
// library, so the handler logs it under the recoverable prefix and neither reports it nor jumps.
// The URL and line travel along and come out as file and line, which leads a maintainer to the
// binding.
TEST_F(GlobalErrorHandlerTest, AScriptErrorOfABindingIsOnlyAWarning) {
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    QQmlError e;
    e.setUrl(QUrl(QStringLiteral("qrc:/Tavirol/features/word_list/WordListTermTile.qml")));
    e.setLine(17);
    e.setDescription(QStringLiteral("TypeError: Cannot read property 'card' of null"));
    handler.handleFrameworkError(frameworkErrorFromQml(e));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/welcome"));
    EXPECT_FALSE(handler.resetGuard().isPending());
    const QString log = test::logText();
    EXPECT_TRUE(log.contains(QStringLiteral("recoverable framework error! Library: \"script evaluation\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("WordListTermTile.qml:17")));
}

// A platform error is recorded and logged but does not move the user. Its reason has no library
// part, and with nobody signed in the uid line stays in place and reads unknown.
TEST_F(GlobalErrorHandlerTest, APlatformErrorSignedOutIsRecordedWithAnUnknownUid) {
    ASSERT_TRUE(appNavigationPod().go(QStringLiteral("/welcome")));
    handler.handlePlatformError(QStringLiteral("socket closed"), QStringLiteral("#0 somewhere"));
    QCoreApplication::processEvents();
    ASSERT_EQ(reporter->reports.size(), 1u);
    EXPECT_EQ(reporter->reports[0].reason, QStringLiteral("platform error! Screen: \"welcome\""));
    EXPECT_EQ(reporter->reports[0].information,
              (QStringList{QStringLiteral("uid: unknown"), QStringLiteral("page: welcome")}));
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/welcome"));
    EXPECT_TRUE(test::logText().contains(QStringLiteral("platform error! Screen: \"welcome\"")));
}

}  // namespace
}  // namespace tavirol
