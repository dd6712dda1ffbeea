// The root view at start: the launch splash gives way to the initial screen's animation,
// which runs the one-time initialisation after its first frame and moves on.
#include "core/navigation/app_navigation.h"
#include "features/initial/app_initialization_service.h"
#include "platform/launch_splash.h"
#include "platform/system_chrome.h"
#include "services/firebase/remote_config.h"
#include "shared/services/jobs_service.h"
#include "support/fake_app_shell.h"
#include "support/fake_remote_config_source.h"
#include "support/log_text.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Runs the root view from launch splash to welcome page with the initialisation held at a point
// the test controls. GatedPorts finishes its other steps at once, but the one for the local state
// waits for a timer that the test starts late. This leaves time to see the splash go, the
// initialisation running and the screen drawn. Only then is the gate opened and the move to the
// next page checked.
class GatedPorts final : public AppInitializationPorts {
public:
    QTimer gate;
    GatedPorts() { gate.setSingleShot(true); }
    QCoro::Task<void> ensureDatabase() override { co_return; }
    QCoro::Task<void> loadStorageFolderPath() override { co_return; }
    void startListeningUserMessages() override {}
    // Waits for the timer's next timeout. A timeout that came before this await would not be
    // remembered, so the gate has to be started after the initialisation has got here.
    QCoro::Task<void> initialLocalStateReady() override { co_await qCoro(&gate, &QTimer::timeout); }
    QCoro::Task<void> applyExistingTrackingConsent() override { co_return; }
    // With no onboarding step stored, the initialisation leads to the welcome page.
    std::optional<QString> onboardingStep() override { return std::nullopt; }
    QCoro::Task<void> refreshCoursesAfterSync() override { co_return; }
    QCoro::Task<void> syncTreats() override { co_return; }
};

class InitialScreenTest : public test::TempDirTest {};

TEST_F(InitialScreenTest, SplashGivesWayAndTheInitialisationLandsOnWelcome) {
    auto ports = std::make_shared<GatedPorts>();
    appInitializationPortsPod.overrideWith(ports);
    auto splash = std::make_shared<DesktopLaunchSplash>();
    // Keeps the splash up, so that its later disappearance is the work of the screen's animation.
    splash->preserve();
    launchSplashPod.overrideWith(splash);
    systemChromePod.overrideWith(std::make_shared<DesktopSystemChrome>());
    jobsServiceProvider.overrideWith(std::make_shared<JobsService>(std::make_shared<test::FakeJobTimers>()));
    remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(std::make_shared<test::FakeRemoteConfigSource>()));
    // A scale of 0 takes the time out of page transitions. This and the overrides above come
    // before the root view loads, since loading sets the start-up going.
    appNavigationPod().setTransitionScale(0);

    test::ScreenHarness h;
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("initialScreen")) != nullptr; }));
    EXPECT_TRUE(h.waitFor([&] { return !splash->isVisible(); })) << "the animation removes the splash";
    EXPECT_FALSE(h.find(QStringLiteral("launchSplash")));
    // The closed gate keeps this state in place, so the wait cannot miss it, however quick the
    // other steps are.
    ASSERT_TRUE(h.waitFor([&] { return appInitializationServicePod().isInitializing(); }))
        << "the first frame starts the initialisation";
    h.waitForAnimations();
    EXPECT_FALSE(h.savePng(QStringLiteral("initial_screen")).isEmpty());

    // An interval of 0 does not fire inside this call but on the next turn of the event loop,
    // which the wait below runs.
    ports->gate.start(0);
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().currentLocation() == QStringLiteral("/welcome"); }));
    EXPECT_TRUE(AppInitializationService::isAppInitialized());
    const QString log = test::logText();
    EXPECT_TRUE(log.contains(QStringLiteral("🚀 Starting app initialization")));
    EXPECT_TRUE(log.contains(QStringLiteral("🎉 App initialization completed successfully")));
}

}  // namespace
}  // namespace tavirol
