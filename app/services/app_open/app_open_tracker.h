#pragma once
// AppOpenTracker: reports application opens to the backend as "app_opened" with their
// source: once per launch (after a signed-in user is known, within 30 s, and a further
// 3 s), and again on a return to the foreground after 30 minutes or more away. Only opens
// of a signed-in user (anonymous users count) are reported. A reminder, the widget or a
// clicked link notes itself as the source of the launch; the first noted source wins.
//
// The lifecycle wiring calls onBackground()/onResume(); the root view calls reportLaunch().
#include "base/di/pod.h"
#include "base/time/instant.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

enum class AppOpenSource { launch, resume, widget, reminder, deepLink };
QString toWire(AppOpenSource source);

class AppOpenTracker {
public:
    struct Hooks {
        std::function<Instant()> now;
        std::function<bool()> isSignedIn;
        std::function<QCoro::Task<bool>()> waitForSignedIn;
        std::function<void(AppOpenSource)> send;
        std::chrono::milliseconds launchDelay{3000};
    };

    // The defaults: the injected clock, the current user, AuthService.firstSignedInUser and
    // the backend analytics.
    AppOpenTracker();
    explicit AppOpenTracker(Hooks hooks);
    ~AppOpenTracker();
    AppOpenTracker(const AppOpenTracker&) = delete;
    AppOpenTracker& operator=(const AppOpenTracker&) = delete;

    // Waits for a user and the launch delay, then reports; a tracker freed meanwhile reports
    // nothing.
    QCoro::Task<void> reportLaunch();
    void noteOpenedFrom(AppOpenSource source);
    void onBackground();
    void onResume();

    static constexpr std::int64_t kResumeAfterMinutes = 30;

private:
    Hooks hooks_;
    std::optional<AppOpenSource> noted_;
    bool launchReported_ = false;
    std::optional<Instant> backgroundAt_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const Pod<AppOpenTracker> appOpenTrackerPod;

}  // namespace tavirol
