#pragma once
// FacebookSdkService: the social network's app events. Two channels: everyone's (sent
// whenever the client exists) and the tracking channel (only once tracking is allowed).
// Funnel events go on everyone's channel while "is_meta_funnel_events_disabled" is not set.
// Nothing here reports a failure to its caller: each is logged.
#include "api/analytics/analytics_api.h"
#include "base/di/pod.h"
#include "platform/social_events.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

struct MetaFunnelEvent {
    QString name;
    std::map<QString, QString> parameters;
    bool operator==(const MetaFunnelEvent&) const = default;
    QString toString() const;
};
std::size_t qHash(const MetaFunnelEvent& event, std::size_t seed = 0);

class FacebookSdkService {
public:
    // Creates the client from socialEventsClientPod; a failure is reported to the crash
    // reporter and leaves the service unavailable (every operation then does nothing).
    FacebookSdkService();

    static std::vector<MetaFunnelEvent> metaFunnelEventsFor(MobileAnalyticsEventName name, const std::optional<Json>& customData);

    QCoro::Task<void> logFunnelEvents(MobileAnalyticsEventRequest request);
    QCoro::Task<void> completeOnboarding();
    QCoro::Task<void> logAgeRangeSelected(QString ageRange);
    QCoro::Task<void> logNSessionsCompleted(std::int64_t count);
    QCoro::Task<void> logSignUp(QString method);
    QCoro::Task<void> setUserId(QString id);
    QCoro::Task<void> clearUserId();
    QCoro::Task<void> applyTrackingConsent(bool allowed, std::optional<QString> userId);

    bool isAvailable() const { return client_ != nullptr; }
    bool isTrackingAllowed() const { return trackingAllowed_; }
    std::optional<QString> rememberedUserId() const { return userId_; }

private:
    bool funnelEventsEnabled() const;
    // The tracking channel's client, or none.
    SocialEventsClient* tracking() const { return trackingAllowed_ ? client_.get() : nullptr; }

    std::shared_ptr<SocialEventsClient> client_;
    bool trackingAllowed_ = false;
    std::optional<QString> userId_;
    DevLogger log_{QStringLiteral("FacebookSdkService")};
};

extern const Pod<FacebookSdkService> facebookSdkServicePod;

}  // namespace tavirol
