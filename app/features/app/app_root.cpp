/*
 * Connects the root view to the process-wide services once QML has finished building it. The
 * constructor only fetches the services and makes the reactor; componentComplete() does the
 * wiring, from the error handler through the signals and start-up reports to the locale and the
 * initialisation. Lifecycle and locale signals go on to the reactor. The connections use this
 * object as their context, so they end when it is destroyed.
 */
#include "features/app/app_root.h"

#include "features/app/global_error_handler.h"
#include "features/app/keep_alive_providers.h"
#include "features/initial/app_initialization_service.h"
#include "platform/launch_splash.h"
#include "services/i18n/i18n_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/user_preference_service.h"

#include <QQmlEngine>

namespace tavirol {

// The reactor is built from services_, which works because the class declares services_ before
// reactor_; swapping the two members would pass it an unset pointer.
AppRoot::AppRoot(QObject* parent)
    : QObject(parent), services_(rootViewServicesPod.get()), reactor_(std::make_unique<AppLifecycleReactor>(services_)) {}

AppRoot::~AppRoot() = default;

void AppRoot::componentComplete() {
    globalErrorHandlerPod().install(qmlEngine(this));
    if (appLifecyclePod.isBound()) {
        connect(appLifecyclePod.get().get(), &AppLifecycle::stateChanged, this,
                [this](AppLifecycleState s) { reactor_->onLifecycle(s); });
    }
    if (launchSplashPod.isBound()) {
        connect(launchSplashPod.get().get(), &LaunchSplash::visibleChanged, this, &AppRoot::splashVisibleChanged);
    }
    followPreferences();
    // Each report runs on its own: one whose service fails is logged and the start goes on.
    guarded(log_, QStringLiteral("Logging the app open"), [this] { services_->logAppOpen(); });
    guarded(log_, QStringLiteral("Reporting the launch"), [this] { services_->reportLaunch(); });
    guarded(log_, QStringLiteral("Reporting the notification permission"), [this] { services_->reportPermissionOnStart(); });
    guarded(log_, QStringLiteral("Waiting for remote configuration"), [this] {
        // The callback holds its own share of the services and does not touch this object; the
        // context argument is what keeps it from running after the root is destroyed.
        services_->whenRemoteConfigReady(this, [services = services_] { services->enforceUiLanguagePolicy(); });
    });
    followLocale();
    followInitialization();
}

bool AppRoot::splashVisible() const { return launchSplashPod.isBound() && launchSplashPod().isVisible(); }

bool AppRoot::initialized() const { return AppInitializationService::isAppInitialized(); }

void AppRoot::followPreferences() {
    try {
        auto preferences = userPreferencesPod.get();
        // Connecting alone would leave the switches at their old values until the next edit, so
        // the current preferences are applied first.
        AppLifecycleReactor::applySwitches(preferences->state());
        connect(preferences.get(), &UserPreferenceService::changed, this,
                [p = preferences.get()] { AppLifecycleReactor::applySwitches(p->state()); });
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("The user preferences cannot be read; the switches stay on"), e);
    }
}

void AppRoot::followLocale() {
    try {
        auto i18n = i18nServicePod.get();
        // This first call only gives the reactor its starting locale, against which later changes
        // are compared.
        reactor_->onLocale(i18n->currentLocale().tag());
        connect(i18n.get(), &I18nService::localeChanged, this,
                [this, s = i18n.get()] { reactor_->onLocale(s->currentLocale().tag()); });
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("The interface locale cannot be followed"), e);
    }
}

void AppRoot::followInitialization() {
    auto init = appInitializationServicePod.get();
    auto check = [this] {
        // Runs at each stateChanged that finds the application initialised, so startAll() can be
        // called more than once.
        if (AppInitializationService::isAppInitialized()) keepAliveProvidersPod().startAll();
        emit initializedChanged();
    };
    connect(init.get(), &AppInitializationService::stateChanged, this, check);
    // Initialisation may already be over by now, with no further signal to wait for, so the state
    // is also checked once directly.
    check();
}

}  // namespace tavirol
