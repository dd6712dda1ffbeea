#pragma once
// The cloud product-analytics service: events with parameters, the user id and user
// properties. Standard events go under their standard names ("screen_view", "app_open",
// "search", "view_search_results", "select_content", "share", "sign_up", "login"). The
// desktop appends one JSON line per call to "cloud/analytics.jsonl" in the support folder.
#include "base/di/pod.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tavirol {

class ProductAnalyticsSink {
public:
    virtual ~ProductAnalyticsSink() = default;
    // `parameters` is an object (possibly empty).
    virtual QCoro::Task<void> logEvent(QString name, Json parameters) = 0;
    virtual QCoro::Task<void> setUserId(std::optional<QString> id) = 0;
    virtual QCoro::Task<void> setUserProperty(QString name, std::optional<QString> value) = 0;
};

class DesktopProductAnalyticsSink final : public ProductAnalyticsSink {
public:
    explicit DesktopProductAnalyticsSink(std::function<QString()> file = {});
    QCoro::Task<void> logEvent(QString name, Json parameters) override;
    QCoro::Task<void> setUserId(std::optional<QString> id) override;
    QCoro::Task<void> setUserProperty(QString name, std::optional<QString> value) override;

private:
    void append(Json line) const;
    std::function<QString()> file_;
};

extern const Pod<ProductAnalyticsSink> productAnalyticsSinkPod;

}  // namespace tavirol
