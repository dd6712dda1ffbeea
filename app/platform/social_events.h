#pragma once
// The social network's app-events service: custom events with text parameters, its
// completed-registration event, the user id, and the switches for automatic event logging
// and advertiser tracking. The desktop appends one JSON line per call to
// "cloud/social_events.jsonl" in the support folder.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <map>

namespace tavirol {

class SocialEventsClient {
public:
    virtual ~SocialEventsClient() = default;
    virtual QCoro::Task<void> logEvent(QString name, std::map<QString, QString> parameters) = 0;
    // The service's standard completed-registration event with the registration method.
    virtual QCoro::Task<void> logCompletedRegistration(QString method) = 0;
    virtual QCoro::Task<void> setUserId(QString id) = 0;
    virtual QCoro::Task<void> clearUserId() = 0;
    virtual QCoro::Task<void> setAutoLogAppEventsEnabled(bool enabled) = 0;
    virtual QCoro::Task<void> setAdvertiserTracking(bool enabled) = 0;
};

class DesktopSocialEventsClient final : public SocialEventsClient {
public:
    // `file`: the lines file (default: "<support>/cloud/social_events.jsonl").
    explicit DesktopSocialEventsClient(std::function<QString()> file = {});
    QCoro::Task<void> logEvent(QString name, std::map<QString, QString> parameters) override;
    QCoro::Task<void> logCompletedRegistration(QString method) override;
    QCoro::Task<void> setUserId(QString id) override;
    QCoro::Task<void> clearUserId() override;
    QCoro::Task<void> setAutoLogAppEventsEnabled(bool enabled) override;
    QCoro::Task<void> setAdvertiserTracking(bool enabled) override;

private:
    void append(const char* call, QString name, std::map<QString, QString> values) const;
    std::function<QString()> file_;
};

extern const Pod<SocialEventsClient> socialEventsClientPod;

}  // namespace tavirol
