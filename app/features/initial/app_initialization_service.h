#pragma once
// AppInitializationService: the one-time initialisation that the initial screen ("/") runs
// after its first frame: the basic services (database, orientation lock and environment
// file together), the application services (the dictionaries' storage folder; remote
// configuration started without waiting), the listeners of the account layer with the
// stored tracking consent and the periodic jobs (failures only logged), then the first
// navigation away from "/". Its state (initial, initializing, initialized, error) is set
// to initialized before that navigation, so the root view starts the long-lived services
// while the navigation is still being made. Logs go to "app_init_service".
//
// What it needs of the account layer, the profile, the dictionaries and the treats is
// behind AppInitializationPorts (appInitializationPortsPod, bound by the composition
// root). A program that binds no ports (a test of another screen) gets no initialisation:
// the initial screen then stays as it is.
#include "base/di/pod.h"
#include "core/navigation/route_name.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace tavirol {

enum class AppInitializationState { initial, initializing, initialized, error };

QString toString(AppInitializationState state);

class AppInitializationPorts {
public:
    virtual ~AppInitializationPorts() = default;
    // The local database is open (the entry point opened it).
    virtual QCoro::Task<void> ensureDatabase() = 0;
    // Remembers the support folder of the local dictionaries.
    virtual QCoro::Task<void> loadStorageFolderPath() = 0;
    // From now on every change of the signed-in user runs the account layer's handling.
    virtual void startListeningUserMessages() = 0;
    // Completes once the local state of the first known user (or of nobody) is restored.
    virtual QCoro::Task<void> initialLocalStateReady() = 0;
    // Applies the system's current tracking authorisation to the attribution services.
    virtual QCoro::Task<void> applyExistingTrackingConsent() = 0;
    // The onboarding step recorded in the profile (its name), or none.
    virtual std::optional<QString> onboardingStep() = 0;
    // The two job actions beside the course sync itself.
    virtual QCoro::Task<void> refreshCoursesAfterSync() = 0;
    virtual QCoro::Task<void> syncTreats() = 0;
};

extern const Pod<AppInitializationPorts> appInitializationPortsPod;

// The intervals of the two jobs the initialisation registers.
struct AppJobSettings {
    std::chrono::microseconds learningCoursesSync = std::chrono::seconds(600);
    std::chrono::microseconds treatsSync = std::chrono::seconds(300);
};

// onboardingRestoreSession when a signed-in user has a recorded onboarding step and the
// current route is neither an onboarding route nor one of "signUp", "signUpIntroScreen",
// "flashcardsLearning", "flashcardsLearningResult"; else redirectFromSplashScreen.
RouteName postInitializationNavigationTarget(const QString& currentRouteName, bool isSignedIn,
                                             const std::optional<QString>& onboardingStep);

class AppInitializationService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY stateChanged)
public:
    AppInitializationService();

    AppInitializationState state() const { return state_; }
    void setState(AppInitializationState state);
    bool isInitializing() const { return state_ == AppInitializationState::initializing; }
    bool isInitialized() const { return state_ == AppInitializationState::initialized; }
    // Whether the application's initialisation has finished (false before it was created).
    static bool isAppInitialized();

    // True when this call ran the whole initialisation; false when it was running (returns
    // at once) or had finished (then it redirects to "/auth-check"). Throws after setting
    // `error` when it failed.
    QCoro::Task<bool> initializeApp();
    // Goes to "/auth-check" in a later turn of the event loop; completes after it.
    QCoro::Task<void> redirectToAuthCheck();

    void setJobSettings(AppJobSettings settings) { jobs_ = settings; }

signals:
    void stateChanged();

private:
    QCoro::Task<void> initializeBasicServices();
    QCoro::Task<void> initializeAppServices();
    QCoro::Task<void> startListeners();
    QCoro::Task<void> performPostInitializationNavigation();
    void registerJobs();

    AppInitializationState state_ = AppInitializationState::initial;
    AppJobSettings jobs_;
    DevLogger log_{QStringLiteral("app_init_service")};
};

extern const Pod<AppInitializationService> appInitializationServicePod;

}  // namespace tavirol
