// The one-time initialisation: its states, its failure path through the initial screen,
// its concurrency rules, its jobs and its first navigation.
#include "features/initial/app_initialization_service.h"

#include "core/navigation/app_navigation.h"
#include "features/initial/initial_screen_view_model.h"
#include "platform/host_assets.h"
#include "platform/system_chrome.h"
#include "services/firebase/remote_config.h"
#include "shared/services/jobs_service.h"
#include "support/fake_app_shell.h"
#include "support/fake_remote_config_source.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/signed_in_user.h"
#include "support/temp_dir_fixture.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Each port method that appears in the service's expected sequence appends its own name to calls,
// so one list shows which steps ran and in what order. onboardingStep and refreshCoursesAfterSync
// leave no entry, so an expected list must not name them. The other fields steer a run and have to
// be set before initializeApp reaches the port that reads them.
class FakePorts final : public AppInitializationPorts {
public:
    QStringList calls;
    std::optional<QString> step;
    // Not owned: the timer belongs to the test and must outlive the coroutine suspended on it.
    QTimer* readyGate = nullptr;  // when set, initialLocalStateReady waits for it
    bool listenerFails = false;

    QCoro::Task<void> ensureDatabase() override {
        calls << QStringLiteral("ensureDatabase");
        co_return;
    }
    QCoro::Task<void> loadStorageFolderPath() override {
        calls << QStringLiteral("loadStorageFolderPath");
        co_return;
    }
    void startListeningUserMessages() override {
        calls << QStringLiteral("startListeningUserMessages");
        // Thrown after the call is recorded, and straight out of a plain function rather than a
        // coroutine, so the caller meets the exception at the call itself and not at a co_await.
        if (listenerFails) throw std::runtime_error("listener broke");
    }
    QCoro::Task<void> initialLocalStateReady() override {
        calls << QStringLiteral("initialLocalStateReady");
        // Without a gate the coroutine finishes at once. With one it resumes on the next timeout,
        // so the timer has to fire after this line is reached; an earlier timeout would be missed.
        if (readyGate) co_await qCoro(readyGate, &QTimer::timeout);
    }
    QCoro::Task<void> applyExistingTrackingConsent() override {
        calls << QStringLiteral("applyExistingTrackingConsent");
        co_return;
    }
    std::optional<QString> onboardingStep() override { return step; }
    QCoro::Task<void> refreshCoursesAfterSync() override { co_return; }
    QCoro::Task<void> syncTreats() override {
        calls << QStringLiteral("syncTreats");
        co_return;
    }
};

class AppInitializationServiceTest : public test::TempDirTest {
protected:
    // The overrides come before a test first calls service(), so the service meets the fakes from
    // its first run.
    void SetUp() override {
        TempDirTest::SetUp();
        appInitializationPortsPod.overrideWith(ports);
        jobsServiceProvider.overrideWith(std::make_shared<JobsService>(timers));
        systemChromePod.overrideWith(chrome);
        // The fixture keeps this handle after giving the source to RemoteConfig, which lets a test
        // set failFetch later, as long as it does so before initializeApp.
        remoteSource = std::make_shared<test::FakeRemoteConfigSource>();
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(remoteSource));
        appNavigationPod().setTransitionScale(0);
        appNavigationPod().ensureStarted();
    }

    // An environment file without the required variables.
    void useIncompleteEnvironment() {
        // Opening a file for writing does not create its parent folder, so the folder has to exist
        // first.
        QDir().mkpath(path(QStringLiteral("assets")));
        QFile env(path(QStringLiteral("assets/.env")));
        // ASSERT_TRUE returns from the enclosing function on failure and so compiles only where
        // the return type is void; this helper must stay void.
        ASSERT_TRUE(env.open(QIODevice::WriteOnly));
        env.write("DEBUG_DISABLE_SUPABASE=false\n");
        // Closing flushes the buffered line to disk before HostAssets is given the folder.
        env.close();
        hostAssetsPod.overrideWith(std::make_shared<HostAssets>(path(QStringLiteral("assets"))));
    }

    // Pumps the event loop until the condition holds. The condition is tested before the clock, so
    // one that already holds returns true without processing an event; false means the limit
    // passed. The result is returned, not asserted, so the caller picks EXPECT or ASSERT.
    static bool waitUntil(const std::function<bool()>& cond, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    std::shared_ptr<FakePorts> ports = std::make_shared<FakePorts>();
    std::shared_ptr<test::FakeJobTimers> timers = std::make_shared<test::FakeJobTimers>();
    std::shared_ptr<DesktopSystemChrome> chrome = std::make_shared<DesktopSystemChrome>();
    std::shared_ptr<test::FakeRemoteConfigSource> remoteSource;
    // Asked for on each use instead of being stored as a member, because member initialisers run
    // before SetUp has installed the overrides.
    AppInitializationService& service() { return appInitializationServicePod(); }
};

TEST_F(AppInitializationServiceTest, SignedOutRunEndsInitializedOnTheWelcomeScreen) {
    // Checked first so that the true value after the run can only come from the run.
    EXPECT_FALSE(AppInitializationService::isAppInitialized());
    // The state is initialized before the first navigation away from "/".
    std::optional<bool> initializedAtFirstMove;
    QObject::connect(&appNavigationPod(), &AppNavigation::changed, &appNavigationPod(), [&] {
        // Only the first move is kept: once the optional holds a value, later changes are ignored,
        // and a change that leaves the location at "/" does not count.
        if (!initializedAtFirstMove && appNavigationPod().currentLocation() != QStringLiteral("/"))
            initializedAtFirstMove = AppInitializationService::isAppInitialized();
    });

    EXPECT_TRUE(test::runTask(service().initializeApp()));
    EXPECT_EQ(service().state(), AppInitializationState::initialized);
    EXPECT_TRUE(AppInitializationService::isAppInitialized());
    // Fails in two cases: no move happened (empty), or the move came before the state was set
    // (false).
    EXPECT_EQ(initializedAtFirstMove, std::optional<bool>(true));
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/welcome"));
    EXPECT_TRUE(chrome->portraitLocked);
    // Whole-list equality catches a missing, repeated or reordered step, which separate contains
    // checks would not.
    EXPECT_EQ(ports->calls, (QStringList{QStringLiteral("ensureDatabase"), QStringLiteral("loadStorageFolderPath"),
                                         QStringLiteral("startListeningUserMessages"),
                                         QStringLiteral("initialLocalStateReady"),
                                         QStringLiteral("applyExistingTrackingConsent"), QStringLiteral("syncTreats")}));

    // Signed out: only the treats job, which ran once at registration.
    EXPECT_EQ(jobsServiceProvider().jobNames(), QStringList{QStringLiteral("treats_sync")});
    const QString log = test::logText();
    EXPECT_TRUE(log.contains(QStringLiteral("🚀 Starting app initialization")));
    EXPECT_TRUE(log.contains(QStringLiteral("Registered job: treats_sync (interval: 0:05:00.000000, runImmediately: true)")));
    EXPECT_TRUE(log.contains(QStringLiteral("🎉 App initialization completed successfully")));
    // indexOf gives -1 for absent text, which would pass as "earlier", so this comparison relies
    // on the contains checks above it.
    EXPECT_LT(log.indexOf(QStringLiteral("🚀")), log.indexOf(QStringLiteral("🎉")));
}

TEST_F(AppInitializationServiceTest, SignedInRunRegistersBothJobsInOrder) {
    // Signing in has to come before the run, since the run decides by the user which jobs to
    // register.
    test::signIn(QStringLiteral("u-1"));
    EXPECT_TRUE(test::runTask(service().initializeApp()));
    EXPECT_EQ(jobsServiceProvider().jobNames(),
              (QStringList{QStringLiteral("learning_courses_sync"), QStringLiteral("treats_sync")}));
    // Polled because the navigation may still be under way when initializeApp returns.
    EXPECT_TRUE(waitUntil([] { return appNavigationPod().currentLocation() == QStringLiteral("/home"); }));
}

TEST_F(AppInitializationServiceTest, MissingEnvironmentVariablesFailAndTheInitialScreenGoesToAuthCheck) {
    useIncompleteEnvironment();
    InitialScreenViewModel screen;
    // The screen starts the initialisation itself; the test does not call initializeApp, so both
    // the failure and the redirect come through the view model.
    screen.start();
    ASSERT_TRUE(waitUntil([&] { return service().state() == AppInitializationState::error; }));
    ASSERT_TRUE(waitUntil([] { return appNavigationPod().currentLocation() == QStringLiteral("/welcome"); }));
    // Reaching /welcome is no proof of success: after a failure the flag stays false although the
    // user has left the initial screen.
    EXPECT_FALSE(AppInitializationService::isAppInitialized());

    const QString log = test::logText();
    EXPECT_TRUE(log.contains(QStringLiteral("❌ App initialization failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("Missing required environment variables")));
    EXPECT_TRUE(log.contains(QStringLiteral("❌ Failed to initialize app")));
    EXPECT_TRUE(log.contains(QStringLiteral("🔀 Force redirecting to auth check...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Auth check (user: null) redirecting to: /welcome")));
    // Nothing after the failure ran.
    EXPECT_FALSE(ports->calls.contains(QStringLiteral("startListeningUserMessages")));
}

TEST_F(AppInitializationServiceTest, AFailedRemoteFetchStillEndsInitialized) {
    remoteSource->failFetch = true;
    EXPECT_TRUE(test::runTask(service().initializeApp()));
    EXPECT_EQ(service().state(), AppInitializationState::initialized);
    // This work does not block initializeApp, so its error may be logged after the call has
    // returned true; hence the wait.
    EXPECT_TRUE(waitUntil([] { return test::logText().contains(QStringLiteral("❌ Error during non-blocking app service initialization")); }));
}

TEST_F(AppInitializationServiceTest, AFailingListenerStepIsOnlyLogged) {
    ports->listenerFails = true;
    EXPECT_TRUE(test::runTask(service().initializeApp()));
    EXPECT_EQ(service().state(), AppInitializationState::initialized);
    EXPECT_TRUE(test::logText().contains(QStringLiteral("❌ Failed to start service listeners")));
}

TEST_F(AppInitializationServiceTest, ACallWhileRunningReturnsAtOnceAndACallAfterSuccessRedirects) {
    // Left unstarted, so the first run stays suspended in initialLocalStateReady until the test
    // starts it.
    QTimer gate;
    gate.setSingleShot(true);
    ports->readyGate = &gate;
    std::optional<bool> first;
    // A named lambda: the coroutine refers to its captures while it waits.
    auto body = [&]() -> QCoro::Task<void> { first = co_await service().initializeApp(); };
    // A QCoro task starts running when called, so body() returns only once the run has suspended
    // at the gate. That is why the state can be checked on the next line without pumping events.
    auto running = body();
    EXPECT_EQ(service().state(), AppInitializationState::initializing);

    // False here means "this call did not initialise the app", not that initialisation failed; the
    // first call still returns true below.
    EXPECT_FALSE(test::runTask(service().initializeApp()));
    EXPECT_FALSE(first.has_value()) << "the second call does not wait for the first";
    EXPECT_TRUE(test::logText().contains(QStringLiteral("⏳ App is already initializing, waiting...")));

    // A zero interval fires on the next pass of the event loop, which waitUntil drives. By now the
    // coroutine is already waiting for the signal.
    gate.start(0);
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
    EXPECT_TRUE(*first);

    // The signed-out run already ended on /welcome, so the test moves away first; otherwise the
    // redirect could not be told from no navigation at all.
    appNavigationPod().go(QStringLiteral("/profile"));
    EXPECT_FALSE(test::runTask(service().initializeApp()));
    EXPECT_TRUE(test::logText().contains(QStringLiteral("⚠️ App already initialized, redirecting to auth check")));
    EXPECT_EQ(appNavigationPod().currentLocation(), QStringLiteral("/welcome"));
    EXPECT_EQ(jobsServiceProvider().jobNames().size(), 1) << "the jobs are registered once";
}

// onboardingRestoreSession needs three things together: a signed-in user, a stored step and one of
// the routes "initial", "" or "home". Rows four and five each take one condition away from row
// one, and the remaining rows change the route alone. Only the presence of the step matters to
// these expectations, not its text.
TEST(PostInitializationNavigationTest, Targets) {
    const std::optional<QString> step = QStringLiteral("learningLanguage");
    struct Case {
        const char* route;
        bool signedIn;
        std::optional<QString> step;
        RouteName expected;
    };
    const std::vector<Case> cases = {
        {"initial", true, step, RouteName::onboardingRestoreSession},
        {"", true, step, RouteName::onboardingRestoreSession},
        {"home", true, step, RouteName::onboardingRestoreSession},
        {"initial", false, step, RouteName::redirectFromSplashScreen},
        {"initial", true, std::nullopt, RouteName::redirectFromSplashScreen},
        {"onboardingAgeQuestion", true, step, RouteName::redirectFromSplashScreen},
        {"signUp", true, step, RouteName::redirectFromSplashScreen},
        {"signUpIntroScreen", true, step, RouteName::redirectFromSplashScreen},
        {"flashcardsLearning", true, step, RouteName::redirectFromSplashScreen},
        {"flashcardsLearningResult", true, step, RouteName::redirectFromSplashScreen},
    };
    for (const auto& c : cases) {
        // The streamed inputs identify the failing row, since all rows share this one line.
        EXPECT_EQ(postInitializationNavigationTarget(QString::fromLatin1(c.route), c.signedIn, c.step), c.expected)
            << c.route << " signedIn=" << c.signedIn << " step=" << c.step.has_value();
    }
}

}  // namespace
}  // namespace tavirol
