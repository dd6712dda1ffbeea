/*
 * Turns application events into calls on a set of services, and carries those calls out.
 * AppLifecycleReactor decides: it keeps the background flag and the last locale and compares
 * events with them, so that a repeated pause, resume or locale has no second effect.
 * AppRootViewServices acts: it looks up the service at the time of the call and either calls it
 * directly or hands its coroutine to detached(), so the caller does not wait for the outcome.
 * Steps that need remote configuration wait for it inside such a coroutine.
 */
#include "features/app/app_lifecycle_reactor.h"
#include "features/ui_language/ui_language_policy.h"
#include "core/navigation/app_navigation.h"

#include "base/session/current_user.h"

#include <QPointer>
#include "services/app_open/app_open_tracker.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/auth_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/messaging_service.h"
#include "services/firebase/remote_config.h"
#include "shared/models/user_preference.h"
#include "shared/helpers/guarded.h"
#include "shared/services/app_shortcuts/app_shortcuts_service.h"
#include "shared/services/home_widget/home_widget_service.h"
#include "shared/services/jobs_service.h"
#include "shared/services/reminders/reminders_service.h"
#include "shared/stores/feedback_switches.h"

namespace tavirol {

const Pod<RootViewServices> rootViewServicesPod([]() -> std::shared_ptr<RootViewServices> {
    return std::make_shared<AppRootViewServices>();
});

namespace {

// The caller builds the task before this is entered, so an exception thrown while looking up the
// service reaches the caller and not startDetached. Wrapping the whole call in guarded() covers
// that part too.
void detached(QCoro::Task<void> task, const DevLogger& log, const char* what) {
    cloud_support::startDetached(std::move(task), log, QString::fromUtf8(what));
}

// The service is a local of this coroutine, so it lives in the frame until the awaited call has
// finished. Starting the call on a temporary service would leave the suspended task with a
// dangling object.
QCoro::Task<void> withMessaging(QCoro::Task<void> (MessagingService::*call)()) {
    auto messaging = std::make_shared<MessagingService>();
    auto task = ((*messaging).*call)();
    co_await task;
}

}  // namespace

void AppRootViewServices::logAppOpen() { detached(analyticsServicePod().logAppOpen(), log_, "app open event failed"); }
void AppRootViewServices::logAppInBackground() {
    detached(analyticsServicePod().logAppInBackground(), log_, "background event failed");
}
void AppRootViewServices::logAppIsDetached() {
    detached(analyticsServicePod().logAppIsDetached(), log_, "detached event failed");
}
void AppRootViewServices::reportLaunch() { detached(appOpenTrackerPod().reportLaunch(), log_, "app-open report failed"); }
void AppRootViewServices::appOpenOnBackground() { appOpenTrackerPod().onBackground(); }
void AppRootViewServices::appOpenOnResume() { appOpenTrackerPod().onResume(); }
void AppRootViewServices::pauseJobs() { jobsServiceProvider().pauseAll(); }
void AppRootViewServices::resumeJobs() { jobsServiceProvider().resumeAll(); }
void AppRootViewServices::flushHomeWidget() {
    guarded(log_, QStringLiteral("Flushing the widget feed"), [] { homeWidgetServiceProvider().flush(); });
}
void AppRootViewServices::updateHomeWidgetSoon() {
    guarded(log_, QStringLiteral("Asking for a widget refresh"), [] { homeWidgetServiceProvider().updateSoon(); });
}
void AppRootViewServices::countOpenedFromWidget() {
    guarded(log_, QStringLiteral("Reading the widget tap"), [this] {
        detached(homeWidgetServiceProvider().countOpenedFromWidget(), log_, "reading the widget tap failed");
    });
}
void AppRootViewServices::setTimeZone() {
    detached(withMessaging(&MessagingService::setTimeZone), log_, "time zone update failed");
}
void AppRootViewServices::reportPermissionIfChanged() {
    detached(withMessaging(&MessagingService::reportPermissionIfChanged), log_, "permission report failed");
}
void AppRootViewServices::retryDeferredBootstrap() { authServicePod().retryDeferredBootstrapIfNeeded(); }
void AppRootViewServices::replanReminders() {
    guarded(log_, QStringLiteral("Asking for a reminder re-plan"), [] { remindersServiceProvider().replanSoon(); });
}
void AppRootViewServices::updateShortcutsMenu() {
    guarded(log_, QStringLiteral("Sending the shortcut menu"), [this] {
        detached(appShortcutsServicePod().updateMenu(), log_, "sending the shortcut menu failed");
    });
}
void AppRootViewServices::reportPermissionOnStart() {
    // The report waits for the first signed-in user (30 s at most) and goes through the
    // backend client, which reads its address from the environment file; the app's
    // initialisation loads that file before it starts remote configuration, so the report
    // also waits for remote configuration to be ready.
    detached(
        []() -> QCoro::Task<void> {
            // This lambda must stay without captures: the closure is a temporary that is gone once
            // detached() has returned, while the coroutine may still be suspended and would read
            // the captures later.
            auto signingIn = authServicePod().firstSignedInUser();
            const std::optional<CloudUser> user = co_await signingIn;
            // Without a user the coroutine ends here and does not go on to wait for remote
            // configuration.
            if (!user) co_return;
            auto ready = remoteConfigPod().ready();
            co_await ready;
            auto reporting = withMessaging(&MessagingService::reportPermissionIfChanged);
            co_await reporting;
        }(),
        log_, "permission report failed");
}
void AppRootViewServices::enforceUiLanguagePolicy() {
    // Runs once remote configuration is ready, while the root view (and its navigation) is up.
    detached(uiLanguagePolicyPod().enforce(ViewContext(appNavigationPod.get().get())), log_,
             "interface-language policy failed");
}

namespace {
// Both parameters are taken by value so that they live in the coroutine frame and outlast the
// caller's own variables.
QCoro::Task<void> afterReady(QPointer<QObject> context, std::function<void()> then) {
    auto ready = remoteConfigPod().ready();
    co_await ready;
    // The QPointer turns null if the context is destroyed during the wait, so the callback cannot
    // run for a view that is gone. A context that was null from the start has the same effect.
    if (context) then();
}
}  // namespace

void AppRootViewServices::whenRemoteConfigReady(QObject* context, std::function<void()> then) {
    detached(afterReady(QPointer<QObject>(context), std::move(then)), log_, "waiting for remote configuration failed");
}

// The services must not be null: the event methods dereference them without a check.
AppLifecycleReactor::AppLifecycleReactor(std::shared_ptr<RootViewServices> services) : services_(std::move(services)) {}

// For hidden, paused, inactive, resumed: hidden runs the background steps and sets the flag,
// paused returns at once, inactive leaves the flag set, and resumed runs the return steps and
// clears it.
void AppLifecycleReactor::onLifecycle(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::detached:
            services_->logAppIsDetached();
            return;
        case AppLifecycleState::resumed:
            // A resumed with no background before it, as at launch, is ignored. AppRoot logs the
            // app open at start itself, so going on here would log it twice.
            if (!inBackground_) return;
            services_->logAppOpen();
            services_->appOpenOnResume();
            services_->setTimeZone();
            if (currentUserPod().isSignedIn()) services_->reportPermissionIfChanged();
            services_->retryDeferredBootstrap();
            services_->resumeJobs();
            services_->replanReminders();
            services_->updateHomeWidgetSoon();
            services_->countOpenedFromWidget();
            inBackground_ = false;
            return;
        case AppLifecycleState::inactive:
            return;
        case AppLifecycleState::hidden:
        case AppLifecycleState::paused:
            if (inBackground_) return;
            services_->logAppInBackground();
            services_->appOpenOnBackground();
            services_->pauseJobs();
            services_->flushHomeWidget();
            inBackground_ = true;
            return;
    }
}

void AppLifecycleReactor::onLocale(const QString& locale) {
    // The sequence en, en, de reaches the services once, at de: the first call finds locale_ empty
    // and only stores, the second finds an equal value.
    if (locale_ && *locale_ != locale) {
        services_->replanReminders();
        services_->updateShortcutsMenu();
    }
    locale_ = locale;
}

// Uses no reactor state, so AppRoot can call it without going through its reactor, at start and
// again after a preference change.
void AppLifecycleReactor::applySwitches(const UserPreference& preferences) {
    soundEffectsOnPod().set(preferences.effectiveSoundEffects());
    vibrationOnPod().set(preferences.enableVibration);
}

}  // namespace tavirol
