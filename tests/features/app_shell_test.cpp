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

class RecordingRootViewServices final : public RootViewServices {
public:
    QStringList calls;
    // The call that throws an AppError with the key, if any.
    QString failing;
    QString failKey;
    void logAppOpen() override { record("logAppOpen"); }
    void logAppInBackground() override { record("logAppInBackground"); }
    void logAppIsDetached() override { record("logAppIsDetached"); }
    void reportLaunch() override { record("reportLaunch"); }
    void appOpenOnBackground() override { record("appOpenOnBackground"); }
    void appOpenOnResume() override { record("appOpenOnResume"); }
    void pauseJobs() override { record("pauseJobs"); }
    void resumeJobs() override { record("resumeJobs"); }
    void flushHomeWidget() override { record("flushHomeWidget"); }
    void updateHomeWidgetSoon() override { record("updateHomeWidgetSoon"); }
    void countOpenedFromWidget() override { record("countOpenedFromWidget"); }
    void setTimeZone() override { record("setTimeZone"); }
    void reportPermissionIfChanged() override { record("reportPermissionIfChanged"); }
    void retryDeferredBootstrap() override { record("retryDeferredBootstrap"); }
    void replanReminders() override { record("replanReminders"); }
    void updateShortcutsMenu() override { record("updateShortcutsMenu"); }
    void reportPermissionOnStart() override { record("reportPermissionOnStart"); }
    void whenRemoteConfigReady(QObject*, std::function<void()> then) override {
        record("whenRemoteConfigReady");
        onReady = std::move(then);
    }
    void enforceUiLanguagePolicy() override { record("enforceUiLanguagePolicy"); }
    std::function<void()> onReady;

private:
    void record(const char* call) {
        if (failing == QLatin1String(call)) throw AppError("the service failed", failKey);
        calls << QString::fromLatin1(call);
    }
};

using S = AppLifecycleState;

const QStringList kBackground = {"logAppInBackground", "appOpenOnBackground", "pauseJobs", "flushHomeWidget"};
const QStringList kReturnSignedOut = {"logAppOpen",   "appOpenOnResume",      "setTimeZone",
                                      "retryDeferredBootstrap", "resumeJobs", "replanReminders",
                                      "updateHomeWidgetSoon", "countOpenedFromWidget"};

class AppLifecycleReactorTest : public test::TempDirTest {
protected:
    std::shared_ptr<RecordingRootViewServices> services = std::make_shared<RecordingRootViewServices>();
    AppLifecycleReactor reactor{services};
    QStringList run(const std::vector<S>& states) {
        services->calls.clear();
        for (S s : states) reactor.onLifecycle(s);
        return services->calls;
    }
};

TEST_F(AppLifecycleReactorTest, StepsForSequencesOfStates) {
    QStringList returnSignedIn = kReturnSignedOut;
    returnSignedIn.insert(3, QStringLiteral("reportPermissionIfChanged"));
    struct Case {
        const char* what;
        std::vector<S> states;
        QStringList expected;
        bool signedIn = false;
    };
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
        AppLifecycleReactor fresh{services};
        services->calls.clear();
        for (S s : c.states) fresh.onLifecycle(s);
        EXPECT_EQ(services->calls, c.expected) << c.what;
    }
}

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

// A start-up report whose service fails is logged with its key; the root is still made
// and the other reports still run.
class AppRootTest : public AppLifecycleReactorTest {};

TEST_F(AppRootTest, AFailingStartUpReportIsLoggedAndTheOthersRun) {
    rootViewServicesPod.overrideWith(services);
    const QStringList reports = {"logAppOpen", "reportLaunch", "reportPermissionOnStart", "whenRemoteConfigReady"};
    for (const QString& failing : reports) {
        SCOPED_TRACE(failing.toStdString());
        services->calls.clear();
        services->failing = failing;
        services->failKey = QStringLiteral("app.errors.") + failing;
        AppRoot root;
        ASSERT_NO_THROW(root.componentComplete());
        QStringList others = reports;
        others.removeOne(failing);
        EXPECT_EQ(services->calls.mid(0, 3), others);
        EXPECT_TRUE(test::logText().contains(u'[' + services->failKey + u']'));
    }
}

TEST(DesktopAppLifecycleTest, WindowEventsReportTheLifecycle) {
    using E = DesktopWindowEvent;
    struct Case {
        S from;
        E event;
        std::vector<S> expected;
    };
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
    const std::vector<Case> cases = {
        {framework_library::imageResourceService, "Cannot open: file:///missing.png", false},
        {framework_library::imageResourceService, "anything at all", false},
        {framework_library::renderingLibrary, "A RenderFlex overflowed by 12 pixels on the right.", false},
        {framework_library::renderingLibrary, "RenderBox was not laid out", true},
        {framework_library::widgetsLibrary, "A RenderFlex overflowed by 12 pixels", true},
        {framework_library::widgetsLibrary, "TypeError: Cannot read property 'x' of undefined", true},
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
        {"TypeError: Cannot read property 'name' of null", true},
    };
    for (const auto& [description, resets] : qml) {
        QQmlError e;
        e.setDescription(QString::fromLatin1(description));
        const auto fe = frameworkErrorFromQml(e);
        EXPECT_EQ(frameworkErrorResetsNavigation(fe.library, fe.text), resets) << description;
    }
}

TEST(ResetLoopGuardTest, OneJumpPerFiveSecondsAndNoneWhilePending) {
    ResetLoopGuard guard;
    const Instant t0 = Instant::fromMillis(1'000'000);
    EXPECT_TRUE(guard.tryBegin(t0));
    EXPECT_FALSE(guard.tryBegin(t0.addSeconds(10))) << "pending";
    guard.finish();
    EXPECT_FALSE(guard.tryBegin(t0.addMicros(4'999'999)));
    EXPECT_TRUE(guard.tryBegin(t0.addSeconds(5)));
}

class GlobalErrorHandlerTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        crashReporterPod.overrideWith(reporter);
        appNavigationPod().setTransitionScale(0);
    }
    std::shared_ptr<test::FakeCrashReporter> reporter = std::make_shared<test::FakeCrashReporter>();
    GlobalErrorHandler handler;
};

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
    QCoreApplication::processEvents();
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/welcome"));
    EXPECT_FALSE(handler.resetGuard().isPending());
}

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
