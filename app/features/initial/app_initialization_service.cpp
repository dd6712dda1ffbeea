/*
 * Runs the application's start in a fixed order: basic services, application services, listeners
 * and jobs, then the first navigation. state_ lets one run through at a time and refuses another
 * after success, while a run that ended in error may be tried again. Failures in remote
 * configuration, tracking consent and the listeners are logged and the start goes on; a standard
 * exception from another stage sets the error state and is thrown on to the caller.
 */
#include "features/initial/app_initialization_service.h"

#include "base/session/current_user.h"
#include "core/navigation/app_navigation.h"
#include "platform/system_chrome.h"
#include "services/dotenv/dotenv_service.h"
#include "services/firebase/remote_config.h"
#include "shared/services/jobs_service.h"
#include "shared/services/learning_courses_service.h"

#include <QCoroTimer>

namespace tavirol {

// Made without a factory, unlike the pod below, so an implementation has to be supplied before the
// start sequence uses it.
const Pod<AppInitializationPorts> appInitializationPortsPod;
const Pod<AppInitializationService> appInitializationServicePod(
    [] { return std::make_shared<AppInitializationService>(); });

QString toString(AppInitializationState state) {
    switch (state) {
        case AppInitializationState::initial: return QStringLiteral("initial");
        case AppInitializationState::initializing: return QStringLiteral("initializing");
        case AppInitializationState::initialized: return QStringLiteral("initialized");
        case AppInitializationState::error: return QStringLiteral("error");
    }
    return {};
}

// Restoring needs a signed-in user, a stored step and a current route that is neither an
// onboarding page nor one of the kept ones. With a step stored, "home" leads to the restore route,
// while "signUp" or a name starting with "onboarding" leads to the splash redirect. An empty route
// name does not prevent restoring.
RouteName postInitializationNavigationTarget(const QString& currentRouteName, bool isSignedIn,
                                             const std::optional<QString>& onboardingStep) {
    static const QStringList keep = {QStringLiteral("signUp"), QStringLiteral("signUpIntroScreen"),
                                     QStringLiteral("flashcardsLearning"), QStringLiteral("flashcardsLearningResult")};
    const bool restore = isSignedIn && onboardingStep.has_value() &&
                         !currentRouteName.startsWith(QStringLiteral("onboarding")) && !keep.contains(currentRouteName);
    return restore ? RouteName::onboardingRestoreSession : RouteName::redirectFromSplashScreen;
}

AppInitializationService::AppInitializationService() = default;

void AppInitializationService::setState(AppInitializationState state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

bool AppInitializationService::isAppInitialized() {
    // isCreated() is asked first so that a mere question does not create the service.
    return appInitializationServicePod.isCreated() && appInitializationServicePod().isInitialized();
}

namespace {


// The path is taken by value because the coroutine reads it after a suspension, when a caller's
// string might be gone.
QCoro::Task<void> goLater(QString path) {
    // After the code that asked has finished, as a microtask would.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    appNavigationPod().go(path);
}

// Nobody awaits this task, so it has to report its own failure, and it holds its own copy of the
// logger.
QCoro::Task<void> runRemoteConfig(DevLogger log) {
    try {
        auto init = remoteConfigPod().init();
        co_await init;
    } catch (const std::exception& e) {
        log.error(QStringLiteral("❌ Error during non-blocking app service initialization"), e);
    }
}

}  // namespace

// Gives true only to the call that carried the start through. A call during a running start gets
// false at once and does not wait for it.
QCoro::Task<bool> AppInitializationService::initializeApp() {
    if (state_ == AppInitializationState::initialized) {
        log_.warning(QStringLiteral("⚠️ App already initialized, redirecting to auth check"));
        auto redirect = redirectToAuthCheck();
        co_await redirect;
        co_return false;
    }
    if (state_ == AppInitializationState::initializing) {
        log_.info(QStringLiteral("⏳ App is already initializing, waiting..."));
        co_return false;
    }
    // There is no co_await between the checks above and this line, so a second call on the same
    // thread cannot slip in between.
    setState(AppInitializationState::initializing);
    log_.info(QStringLiteral("🚀 Starting app initialization"));
    std::exception_ptr failure;
    try {
        auto basic = initializeBasicServices();
        co_await basic;
        auto services = initializeAppServices();
        co_await services;
        auto listeners = startListeners();
        co_await listeners;
        // Set before navigating, so the pages opened next already find the application
        // initialized. If the navigation throws, the state still changes to error.
        setState(AppInitializationState::initialized);
        log_.debug(QStringLiteral("🔒 App marked as initialized"));
        auto navigation = performPostInitializationNavigation();
        co_await navigation;
        log_.info(QStringLiteral("🎉 App initialization completed successfully"));
    } catch (const std::exception& e) {
        setState(AppInitializationState::error);
        log_.error(QStringLiteral("❌ App initialization failed"), e);
        failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    co_return true;
}

QCoro::Task<void> AppInitializationService::redirectToAuthCheck() {
    log_.info(QStringLiteral("🔀 Force redirecting to auth check..."));
    auto go = goLater(RouteNames::path(RouteName::authCheck));
    co_await go;
}

QCoro::Task<void> AppInitializationService::initializeBasicServices() {
    log_.debug(QStringLiteral("📱 Initializing basic services..."));
    auto database = appInitializationPortsPod().ensureDatabase();
    // The database is finished before the next two tasks begin.
    co_await database;
    // Started together, awaited together.
    auto orientation = systemChromePod().lockPortraitUp();
    auto environment = dotenvServicePod().load();
    co_await orientation;
    co_await environment;
    log_.info(QStringLiteral("✅ Basic services initialized"));
}

QCoro::Task<void> AppInitializationService::initializeAppServices() {
    log_.debug(QStringLiteral("🔧 Initializing app services..."));
    auto storage = appInitializationPortsPod().loadStorageFolderPath();
    co_await storage;
    // Not awaited: whatever waits for remote configuration waits for its readiness.
    auto remote = runRemoteConfig(log_);
    log_.info(QStringLiteral("✅ App services initialized"));
}

QCoro::Task<void> AppInitializationService::startListeners() {
    log_.debug(QStringLiteral("👂 Starting service listeners..."));
    try {
        auto& ports = appInitializationPortsPod();
        ports.startListeningUserMessages();
        auto ready = ports.initialLocalStateReady();
        // The jobs below depend on who is signed in, so they are registered only after this wait.
        // If it throws, they are skipped, but the start still completes.
        co_await ready;
        // Has its own handler so that a consent failure does not keep the jobs from being
        // registered.
        try {
            auto consent = ports.applyExistingTrackingConsent();
            co_await consent;
        } catch (const std::exception& e) {
            log_.error(QStringLiteral("Failed to apply existing tracking consent"), e);
        }
        registerJobs();
        log_.info(QStringLiteral("✅ Service listeners started"));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("❌ Failed to start service listeners"), e);
    }
}

void AppInitializationService::registerJobs() {
    auto& jobs = jobsServiceProvider();
    // Looks at the user once: without a signed-in user at this point the course job is not
    // registered.
    if (currentUserPod().isSignedIn()) {
        // The job captures nothing, so it does not depend on this service staying alive and makes
        // its own logger. A failed sync skips the refresh and is logged here.
        jobs.registerJob(Job{QStringLiteral("learning_courses_sync"), jobs_.learningCoursesSync, true, []() -> QCoro::Task<void> {
                                 try {
                                     auto sync = learningCoursesServiceProvider().syncCourses();
                                     co_await sync;
                                     auto refresh = appInitializationPortsPod().refreshCoursesAfterSync();
                                     co_await refresh;
                                 } catch (const std::exception& e) {
                                     DevLogger(QStringLiteral("app_init_service"))
                                         .error(QStringLiteral("Learning courses sync job failed"), e);
                                 }
                             }});
    }
    jobs.registerJob(Job{QStringLiteral("treats_sync"), jobs_.treatsSync, true,
                         [] { return appInitializationPortsPod().syncTreats(); }});
}

QCoro::Task<void> AppInitializationService::performPostInitializationNavigation() {
    log_.debug(QStringLiteral("🧭 Performing post-initialization navigation..."));
    const bool signedIn = currentUserPod().isSignedIn();
    const auto step = appInitializationPortsPod().onboardingStep();
    // With no current route the name is empty, which counts as a page that may be left for the
    // restore route.
    const QString current = appNavigationPod().currentRouteName().value_or(QString());
    const RouteName target = postInitializationNavigationTarget(current, signedIn, step);
    auto go = goLater(RouteNames::path(target));
    co_await go;
    log_.info(QStringLiteral("✅ Post-initialization navigation completed"));
}

}  // namespace tavirol
