#pragma once
// CloudFunctionsService: the backend's callable cloud functions ("receiveUserFeedback",
// "checkUserExists", "updateNotificationTime", "scheduleRevivalPushIfNeeded"). The callers
// keep the policy; this fixes the data sent and received and the failure behaviour.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <optional>

namespace tavirol {

class CloudFunctionsService {
public:
    // True when the feedback arrived; never fails.
    QCoro::Task<bool> receiveUserFeedback(QMap<QString, QString> feedback);
    // The result's "exists"; nothing when the call failed. Fails with JsonReadException on
    // result data that is no map or an "exists" that is neither a bool nor null.
    QCoro::Task<std::optional<bool>> checkUserExists(QString email);
    // The callable's result; every failure reaches the caller.
    QCoro::Task<Json> updateNotificationTime(std::int64_t newTime, std::optional<std::int64_t> oldTime, QString userId);
    // Called without data; the result is not read. Failures reach the caller.
    QCoro::Task<void> scheduleRevivalPushIfNeeded();

private:
    void logCloudFailure(const QString& code) const;
    DevLogger log_{QStringLiteral("CloudFunctionsService")};
};

extern const Pod<CloudFunctionsService> cloudFunctionsServicePod;

}  // namespace tavirol
