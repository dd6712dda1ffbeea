#pragma once
// AnalyticsApi: the backend's product-analytics events (POST "/api/v1/public/analytics/events")
// on the shared public client. The owners of the events build the request and call
// trackEvent, which never fails: true when the backend took the event.
#include "api/public_api/public_api_service.h"
#include "base/time/instant.h"

#include <QString>
#include <optional>

namespace tavirol {

enum class MobileAnalyticsEventName {
    appOpened,
    homeWidgetState,
    notificationPermission,
    onboardingStepViewed,
    onboardingStepCompleted,
    onboardingStepSkipped,
    testerDeviceSeen,
};
// The wire text ("app_opened", ...).
QString toWire(MobileAnalyticsEventName name);

struct MobileAnalyticsEventRequest {
    MobileAnalyticsEventName eventName;
    QString eventId;     // a new random UUID unless given
    Instant occurredAt;  // now unless given
    std::optional<Json> customData;

    explicit MobileAnalyticsEventRequest(MobileAnalyticsEventName name, std::optional<QString> eventId = std::nullopt,
                                         std::optional<Instant> occurredAt = std::nullopt,
                                         std::optional<Json> customData = std::nullopt);
    bool operator==(const MobileAnalyticsEventRequest&) const = default;

    // {"event_name", "event_id", "occurred_at" (UTC, milliseconds, microseconds when not
    // zero, "Z"), "custom_data" (cleaned; left out when the cleaning leaves it empty)}.
    Json toJson() const;
    // The cleaning of custom data: keys trimmed (blank keys dropped), texts trimmed (blank
    // dropped), numbers and bools kept, lists and maps cleaned element by element, nothing
    // and any other value dropped. Nothing or a non-object cleans to an empty object.
    static Json sanitizeCustomData(const std::optional<Json>& data);
};

class AnalyticsApi {
public:
    explicit AnalyticsApi(std::shared_ptr<PublicApiService> api);
    QCoro::Task<bool> trackEvent(MobileAnalyticsEventRequest request);

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("analytics-api")};
};

extern const Pod<AnalyticsApi> analyticsApiPod;

}  // namespace tavirol
