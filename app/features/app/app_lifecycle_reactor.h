#pragma once
// What the root view does beside drawing: it follows the application lifecycle (the
// background steps once when the application goes away, the return steps when it comes
// back), reacts to a change of the interface language, and mirrors the sound-effects and
// vibration preferences into the process-wide switches.
//
// The services it calls are behind RootViewServices, so tests record the calls; the
// application's implementation is AppRootViewServices.
#include "base/di/pod.h"
#include "platform/app_lifecycle.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

struct UserPreference;

class RootViewServices {
public:
    virtual ~RootViewServices() = default;
    // Each starts its work and returns; none is awaited and none throws.
    virtual void logAppOpen() = 0;
    virtual void logAppInBackground() = 0;
    virtual void logAppIsDetached() = 0;
    virtual void reportLaunch() = 0;
    virtual void appOpenOnBackground() = 0;
    virtual void appOpenOnResume() = 0;
    virtual void pauseJobs() = 0;
    virtual void resumeJobs() = 0;
    virtual void flushHomeWidget() = 0;
    virtual void updateHomeWidgetSoon() = 0;
    virtual void countOpenedFromWidget() = 0;
    virtual void setTimeZone() = 0;
    virtual void reportPermissionIfChanged() = 0;
    virtual void retryDeferredBootstrap() = 0;
    virtual void replanReminders() = 0;
    virtual void updateShortcutsMenu() = 0;
    // The start-up's notification-permission report (for the first signed-in user).
    virtual void reportPermissionOnStart() = 0;
    // Runs `then` once remote configuration is ready (after its first fetch, also a failed one).
    virtual void whenRemoteConfigReady(QObject* context, std::function<void()> then) = 0;
    // The interface-language policy, applied once remote configuration is ready.
    virtual void enforceUiLanguagePolicy() = 0;
};

// The services as they are in this build: analytics, push messaging and the jobs. The
// app-open tracker, the account layer's bootstrap retry, the widget feed, the reminders
// and the quick actions note their step in the log until they are plugged in here.
class AppRootViewServices final : public RootViewServices {
public:
    void logAppOpen() override;
    void logAppInBackground() override;
    void logAppIsDetached() override;
    void reportLaunch() override;
    void appOpenOnBackground() override;
    void appOpenOnResume() override;
    void pauseJobs() override;
    void resumeJobs() override;
    void flushHomeWidget() override;
    void updateHomeWidgetSoon() override;
    void countOpenedFromWidget() override;
    void setTimeZone() override;
    void reportPermissionIfChanged() override;
    void retryDeferredBootstrap() override;
    void replanReminders() override;
    void updateShortcutsMenu() override;
    void reportPermissionOnStart() override;
    void whenRemoteConfigReady(QObject* context, std::function<void()> then) override;
    void enforceUiLanguagePolicy() override;

private:
    DevLogger log_{QStringLiteral("app")};
};

extern const Pod<RootViewServices> rootViewServicesPod;

class AppLifecycleReactor {
public:
    explicit AppLifecycleReactor(std::shared_ptr<RootViewServices> services);

    void onLifecycle(AppLifecycleState state);
    // The interface locale seen now; a change after the first one re-plans the reminders
    // and resends the quick-action menu.
    void onLocale(const QString& locale);
    bool isInBackground() const { return inBackground_; }

    // soundEffectsOn: enableSoundEffects, else enableSounds; vibrationOn: enableVibration.
    static void applySwitches(const UserPreference& preferences);

private:
    std::shared_ptr<RootViewServices> services_;
    bool inBackground_ = false;
    std::optional<QString> locale_;
};

}  // namespace tavirol
