/*
 * Decides when an application open counts and sends it as an analytics event without making the
 * caller wait for the request. A launch goes through reportLaunch(), which waits for the user and
 * the delay and then consumes the source left by noteOpenedFrom(). A return goes through
 * onBackground() and onResume(), which measure the time away. The clock, the user checks and the
 * sending are reached through the hooks, so the same logic runs with substitutes.
 */
#include "services/app_open/app_open_tracker.h"

#include "api/analytics/analytics_api.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "services/firebase/auth_service.h"
#include "services/firebase/cloud_support.h"

#include <QCoroTimer>

namespace tavirol {

const Pod<AppOpenTracker> appOpenTrackerPod([] { return std::make_shared<AppOpenTracker>(); });

QString toWire(AppOpenSource source) {
    switch (source) {
        case AppOpenSource::launch: return QStringLiteral("launch");
        case AppOpenSource::resume: return QStringLiteral("resume");
        case AppOpenSource::widget: return QStringLiteral("widget");
        case AppOpenSource::reminder: return QStringLiteral("reminder");
        case AppOpenSource::deepLink: return QStringLiteral("deep_link");
    }
    return {};
}

namespace {

void sendToServer(AppOpenSource source) {
    try {
        Json data = Json::object();
        data["source"] = toWire(source).toStdString();
        auto request = MobileAnalyticsEventRequest(MobileAnalyticsEventName::appOpened, std::nullopt, std::nullopt, std::move(data));
        cloud_support::startDetached(
            [](MobileAnalyticsEventRequest r) -> QCoro::Task<void> { co_await analyticsApiPod().trackEvent(std::move(r)); }(
                std::move(request)),
            DevLogger(QStringLiteral("app_open")), QStringLiteral("Reporting the app open failed"));
    } catch (const std::exception&) {
        // Building the event failed: nothing is sent.
    }
}

}  // namespace

AppOpenTracker::AppOpenTracker()
    : AppOpenTracker(Hooks{
          .now = [] { return clockPod().now(); },
          .isSignedIn = [] { return currentUserPod().isSignedIn(); },
          .waitForSignedIn = []() -> QCoro::Task<bool> {
              const auto user = co_await authServicePod().firstSignedInUser();
              co_return user.has_value();
          },
          .send = sendToServer,
      }) {}

AppOpenTracker::AppOpenTracker(Hooks hooks) : hooks_(std::move(hooks)) {}

AppOpenTracker::~AppOpenTracker() { *alive_ = false; }

QCoro::Task<void> AppOpenTracker::reportLaunch() {
    if (launchReported_) co_return;
    // The coroutine can outlive the tracker, so it holds its own reference to the flag that the
    // destructor clears, and reads it after each wait before touching a member.
    const auto alive = alive_;
    try {
        auto waiting = hooks_.waitForSignedIn();
        const bool signedIn = co_await std::move(waiting);
        if (!*alive) co_return;
        auto pause = QCoro::sleepFor(hooks_.launchDelay);
        co_await std::move(pause);
        // Overlapping calls can all pass the first check while launchReported_ is still false; the
        // first to get here sets it and the others stop.
        if (!*alive || launchReported_) co_return;
        launchReported_ = true;
        const auto source = noted_.value_or(AppOpenSource::launch);
        noted_.reset();
        // Without a user the launch still counts as handled: the flag is set and the note dropped,
        // so a later call does not report it.
        if (signedIn) hooks_.send(source);
    } catch (const std::exception&) {
        // Reporting never fails its caller.
    }
}

void AppOpenTracker::noteOpenedFrom(AppOpenSource source) {
    if (launchReported_ || noted_) return;
    noted_ = source;
}

void AppOpenTracker::onBackground() {
    // Repeated background calls keep the first moment, so the time away is not cut short.
    if (!backgroundAt_) backgroundAt_ = hooks_.now();
}

void AppOpenTracker::onResume() {
    const auto since = backgroundAt_;
    backgroundAt_.reset();
    if (!since) return;
    const auto away = hooks_.now().micros - since->micros;
    // Leaving at 10:00 and returning at 10:30 is exactly 30 minutes and is reported; returning at
    // 10:29 is not.
    if (away >= kResumeAfterMinutes * Instant::kMicrosPerMinute && hooks_.isSignedIn()) hooks_.send(AppOpenSource::resume);
}

}  // namespace tavirol
