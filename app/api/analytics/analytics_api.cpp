/*
 * Turns a product event into a JSON body and posts it through the shared public client. A request
 * settles its id and time when it is built, while its custom data stays raw until toJson cleans it
 * for sending. The cleaning is a recursion in which cleanMap handles keys and cleanValue handles
 * values. trackEvent awaits the call and reduces the result to a bool, so a standard exception
 * from the call ends in the log.
 */
#include "api/analytics/analytics_api.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"

#include <QUuid>

namespace tavirol {

const Pod<AnalyticsApi> analyticsApiPod([] { return std::make_shared<AnalyticsApi>(publicApiServicePod.get()); });

// The switch has no default, so a compiler can warn when a new enumerator lacks its wire text. A
// value outside the enumeration gives a null string.
QString toWire(MobileAnalyticsEventName name) {
    switch (name) {
    case MobileAnalyticsEventName::appOpened: return QStringLiteral("app_opened");
    case MobileAnalyticsEventName::homeWidgetState: return QStringLiteral("home_widget_state");
    case MobileAnalyticsEventName::notificationPermission: return QStringLiteral("notification_permission");
    case MobileAnalyticsEventName::onboardingStepViewed: return QStringLiteral("onboarding_step_viewed");
    case MobileAnalyticsEventName::onboardingStepCompleted: return QStringLiteral("onboarding_step_completed");
    case MobileAnalyticsEventName::onboardingStepSkipped: return QStringLiteral("onboarding_step_skipped");
    case MobileAnalyticsEventName::testerDeviceSeen: return QStringLiteral("tester_device_seen");
    }
    return {};
}

// Id and time are fixed here rather than in toJson, so sending the same request twice repeats
// both. Only a missing id is replaced; a given one is used as it stands.
MobileAnalyticsEventRequest::MobileAnalyticsEventRequest(MobileAnalyticsEventName name, std::optional<QString> id,
                                                         std::optional<Instant> at, std::optional<Json> data)
    : eventName(name),
      eventId(id ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces)),
      occurredAt(at ? *at : clockPod().now()),
      customData(std::move(data)) {}

namespace {

// Declared ahead because cleanMap and cleanValue call each other.
std::optional<Json> cleanValue(const Json& value);

// For example {" a ": " x ", "b": "  ", "": 1} becomes {"a": "x"}. When two keys trim to the same
// text, the one visited later overwrites the earlier.
Json cleanMap(const Json& map) {
    Json out = Json::object();
    for (const auto& [rawKey, value] : map.items()) {
        const QString key = QString::fromStdString(rawKey).trimmed();
        if (key.isEmpty()) continue;
        if (auto cleaned = cleanValue(value)) out[key.toStdString()] = std::move(*cleaned);
    }
    return out;
}

std::optional<Json> cleanValue(const Json& value) {
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        if (text.isEmpty()) return std::nullopt;
        return Json(text.toStdString());
    }
    if (value.is_number() || value.is_boolean()) return value;
    if (value.is_array()) {
        Json out = Json::array();
        // Dropped elements leave no gap: ["a", " ", "b"] becomes ["a", "b"], so positions can
        // shift. A list that loses all its elements is still kept as an empty list.
        for (const auto& element : value)
            if (auto cleaned = cleanValue(element)) out.push_back(std::move(*cleaned));
        return out;
    }
    if (value.is_object()) return cleanMap(value);
    return std::nullopt;
}

}  // namespace

Json MobileAnalyticsEventRequest::sanitizeCustomData(const std::optional<Json>& data) {
    if (!data || !data->is_object()) return Json::object();
    return cleanMap(*data);
}

Json MobileAnalyticsEventRequest::toJson() const {
    Json out = Json::object();
    out["event_name"] = toWire(eventName).toStdString();
    out["event_id"] = eventId.toStdString();
    out["occurred_at"] = cloud_files::isoUtc(occurredAt).toStdString();
    Json cleaned = sanitizeCustomData(customData);
    if (!cleaned.empty()) out["custom_data"] = std::move(cleaned);
    return out;
}

AnalyticsApi::AnalyticsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

QCoro::Task<bool> AnalyticsApi::trackEvent(MobileAnalyticsEventRequest request) {
    try {
        auto call = api_->http().fetch(makeRequest("POST", QString::fromUtf8("/api/v1/public/analytics/events"), request.toJson()));
        // The answer is not read: a call that ends without an exception counts as taken.
        co_await std::move(call);
        co_return true;
    } catch (const HttpException& e) {
        const auto status = e.statusCode();
        // A 4xx status means the backend answered and refused the event, which is a warning. A
        // missing status or one outside that range is logged as an error.
        if (status && *status >= 400 && *status <= 499) {
            log_.warning(QStringLiteral("Server did not take product analytics event %1 (%2)")
                             .arg(toWire(request.eventName))
                             .arg(*status));
        } else {
            log_.error(QStringLiteral("Failed to track product analytics event"), e);
        }
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to track product analytics event"), e);
    }
    co_return false;
}

}  // namespace tavirol
