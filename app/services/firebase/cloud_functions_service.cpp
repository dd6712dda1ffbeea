/*
 * Wraps four backend callables: each method packs its arguments into JSON, hands them to the bound
 * functions client and waits for the answer. They differ in what happens to a failure. Feedback
 * and the user check log a CloudError and return a plain value, while the two notification methods
 * let errors through to the caller.
 */
#include "services/firebase/cloud_functions_service.h"

#include "platform/cloud_common.h"
#include "platform/cloud_functions.h"

namespace tavirol {

const Pod<CloudFunctionsService> cloudFunctionsServicePod([] { return std::make_shared<CloudFunctionsService>(); });

// Only the code picks the line: "not-found" has its own text, and all other codes share "Unknown
// error".
void CloudFunctionsService::logCloudFailure(const QString& code) const {
    // The failure object is not logged.
    log_.error(code == QLatin1String("not-found") ? QStringLiteral("Function not found") : QStringLiteral("Unknown error"));
}

QCoro::Task<bool> CloudFunctionsService::receiveUserFeedback(QMap<QString, QString> feedback) {
    Json data = Json::object();
    for (auto it = feedback.cbegin(); it != feedback.cend(); ++it) data[it.key().toStdString()] = it.value().toStdString();
    try {
        auto calling = cloudFunctionsPod().call(QString::fromUtf8("receiveUserFeedback"), std::move(data));
        co_await std::move(calling);
        log_.info(QStringLiteral("receiveUserFeedback completed successfully"));
        co_return true;
    } catch (const CloudError& e) {
        logCloudFailure(e.code());
    } catch (const std::exception&) {
    }
    co_return false;
}

QCoro::Task<std::optional<bool>> CloudFunctionsService::checkUserExists(QString email) {
    Json result;
    Json data = Json::object();
    data["email"] = email.toStdString();
    try {
        auto calling = cloudFunctionsPod().call(QString::fromUtf8("checkUserExists"), std::move(data));
        result = co_await std::move(calling);
    } catch (const CloudError& e) {
        logCloudFailure(e.code());
        co_return std::nullopt;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    log_.info(QStringLiteral("checkUserExists result: ") + QString::fromStdString(result.dump()));
    // These checks stand after the try, so malformed data reaches the caller instead of becoming
    // "nothing" in the handlers above.
    if (!result.is_object()) throw JsonReadException(QStringLiteral("checkUserExists: the result is not a map"));
    const auto it = result.find("exists");
    // {"exists": false} gives false, while an absent or null "exists" gives no value, so callers
    // can tell "no" from "not known".
    if (it == result.end() || it->is_null()) co_return std::nullopt;
    if (!it->is_boolean()) throw JsonReadException(QStringLiteral("checkUserExists: \"exists\" is not a bool"));
    co_return it->get<bool>();
}

QCoro::Task<Json> CloudFunctionsService::updateNotificationTime(std::int64_t newTime, std::optional<std::int64_t> oldTime,
                                                                QString userId) {
    Json data = Json::object();
    data["userId"] = userId.toStdString();
    data["newNotificationTime"] = newTime;
    // Without an old time the key is left out rather than sent as null.
    if (oldTime) data["oldNotificationTime"] = *oldTime;
    auto calling = cloudFunctionsPod().call(QString::fromUtf8("updateNotificationTime"), std::move(data));
    co_return co_await std::move(calling);
}

QCoro::Task<void> CloudFunctionsService::scheduleRevivalPushIfNeeded() {
    auto calling = cloudFunctionsPod().call(QString::fromUtf8("scheduleRevivalPushIfNeeded"), Json());
    co_await std::move(calling);
}

}  // namespace tavirol
