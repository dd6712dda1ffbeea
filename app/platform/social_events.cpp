/*
 * Records calls to the app-events service as JSON lines instead of sending them. Each public
 * method turns its arguments into text parameters and passes them to append(), which stamps the
 * time and writes one line. The methods await nothing and QCoro tasks start at once, so lines land
 * in the order of the calls.
 */
#include "platform/social_events.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"

namespace tavirol {

const Pod<SocialEventsClient> socialEventsClientPod;

DesktopSocialEventsClient::DesktopSocialEventsClient(std::function<QString()> file) : file_(std::move(file)) {}

// An empty name or an empty map leaves its key out, so clearUserId() writes just "at" and "call".
// The `file_` function is asked again for each line, so its path may change between calls.
void DesktopSocialEventsClient::append(const char* call, QString name, std::map<QString, QString> values) const {
    Json line = Json::object();
    line["at"] = cloud_files::isoUtc(clockPod().now()).toStdString();
    line["call"] = call;
    if (!name.isEmpty()) line["name"] = name.toStdString();
    Json params = Json::object();
    for (const auto& [k, v] : values) params[k.toStdString()] = v.toStdString();
    if (!values.empty()) line["parameters"] = std::move(params);
    cloud_files::appendJsonLine(file_ ? file_() : cloud_files::cloudFolder() + QStringLiteral("/social_events.jsonl"), line);
}

QCoro::Task<void> DesktopSocialEventsClient::logEvent(QString name, std::map<QString, QString> parameters) {
    append("logEvent", name, std::move(parameters));
    co_return;
}

QCoro::Task<void> DesktopSocialEventsClient::logCompletedRegistration(QString method) {
    // Recorded as an ordinary "logEvent" call; only the event name tells it from a custom event.
    append("logEvent", QStringLiteral("fb_mobile_complete_registration"), {{QStringLiteral("fb_registration_method"), method}});
    co_return;
}

QCoro::Task<void> DesktopSocialEventsClient::setUserId(QString id) {
    append("setUserId", {}, {{QStringLiteral("id"), id}});
    co_return;
}

QCoro::Task<void> DesktopSocialEventsClient::clearUserId() {
    append("clearUserId", {}, {});
    co_return;
}

QCoro::Task<void> DesktopSocialEventsClient::setAutoLogAppEventsEnabled(bool enabled) {
    append("setAutoLogAppEventsEnabled", {}, {{QStringLiteral("enabled"), enabled ? QStringLiteral("true") : QStringLiteral("false")}});
    co_return;
}

QCoro::Task<void> DesktopSocialEventsClient::setAdvertiserTracking(bool enabled) {
    append("setAdvertiserTracking", {}, {{QStringLiteral("enabled"), enabled ? QStringLiteral("true") : QStringLiteral("false")}});
    co_return;
}

}  // namespace tavirol
