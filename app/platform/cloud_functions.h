#pragma once
// Callable cloud functions: a named callable with JSON data and a JSON result. Failures are
// CloudError with the provider's code ("not-found", "unavailable", ...). On the desktop
// "receiveUserFeedback" keeps each payload as a JSON file under "cloud/feedback/" in the
// support folder and succeeds; every other callable fails with "unavailable".
#include "base/di/pod.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tavirol {

class CloudFunctions {
public:
    virtual ~CloudFunctions() = default;
    // `data` null: the callable is called without data.
    virtual QCoro::Task<Json> call(QString name, Json data) = 0;
};

class DesktopCloudFunctions final : public CloudFunctions {
public:
    explicit DesktopCloudFunctions(std::function<QString()> feedbackFolder = {});
    QCoro::Task<Json> call(QString name, Json data) override;

private:
    std::function<QString()> feedbackFolder_;
};

extern const Pod<CloudFunctions> cloudFunctionsPod;

}  // namespace tavirol
