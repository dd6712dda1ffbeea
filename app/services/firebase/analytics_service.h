#pragma once
// AnalyticsService: events, the user id and the "auth_state" user property sent to the
// cloud product-analytics service. Never fails towards its callers: a failure is logged
// by the root logger and dropped. Parameter values: numbers unchanged, bools as "true" or
// "false", anything else as its text cut to 100 characters.
#include "base/di/pod.h"
#include "platform/product_analytics_sink.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

class AnalyticsService {
public:
    // A parameter value made fit for the analytics service.
    static Json firebaseParameterValue(const Json& value);
    static QString firebaseText(const QString& text);

    QCoro::Task<void> setUserId(std::optional<QString> id);
    QCoro::Task<void> setUserProperty(QString value);  // "auth_state"

    // Standard events.
    QCoro::Task<void> logScreen(std::optional<QString> name);
    QCoro::Task<void> logAppOpen();
    QCoro::Task<void> logSearch(QString resourceName, QString searchTerm);
    QCoro::Task<void> logSearchResult(bool exactMatch, QString resourceName, QString result, QString searchTerm);
    QCoro::Task<void> logSelectContent(QString contentType, QString itemId);
    QCoro::Task<void> logShare(QString contentType, QString itemId, QString method);
    QCoro::Task<void> logSignUp(QString method);
    QCoro::Task<void> logLogin(QString method);

    // Custom events.
    QCoro::Task<void> logAddTermPhoto(std::int64_t count, QString result);
    QCoro::Task<void> logAddTermVoice(std::optional<QString> language, QString result);
    QCoro::Task<void> logAppInBackground();
    QCoro::Task<void> logAppIsDetached();
    QCoro::Task<void> logAppShortcutOpened(QString action, QString source, QString state);
    QCoro::Task<void> logDeleteAccount();
    QCoro::Task<void> logHomeWidgetAddTapped(QString source);
    QCoro::Task<void> logHomeWidgetPlaced(bool placed);
    QCoro::Task<void> logHomeWidgetGuideStep(QString kind, QString source, std::int64_t pageIndex);
    QCoro::Task<void> logHomeWidgetOnboardingLater();
    QCoro::Task<void> logHomeWidgetOpened();
    QCoro::Task<void> logHomeWidgetSettingChanged(QString setting, QString state);
    QCoro::Task<void> logHomeWidgetStepsVideo(std::optional<QString> reason, bool started);
    QCoro::Task<void> logLogout();
    QCoro::Task<void> logNewLanguagePair(QString pair);
    QCoro::Task<void> logReminderOpened(std::optional<QString> action, QString kind, std::int64_t streak, std::int64_t variant);
    QCoro::Task<void> logReminderSettingChanged(bool on, QString setting, QString source);
    QCoro::Task<void> logRemoveLanguagePair(QString pair);
    QCoro::Task<void> logSetLanguagePair(QString pair);
    QCoro::Task<void> logTreatsDogTreatGiven(std::int64_t balance, std::int64_t fedToday, std::int64_t amount);
    QCoro::Task<void> logTreatsEarned(std::int64_t amount, std::int64_t balance, QString rule);
    QCoro::Task<void> logTreatsGrantShown(std::int64_t amount, QString grantType);
    QCoro::Task<void> logTreatsItemBought(std::int64_t balance, QString item, std::int64_t amount);

private:
    using Parameters = std::vector<std::pair<const char*, Json>>;
    QCoro::Task<void> logEvent(const char* name, Parameters parameters = {});
    QCoro::Task<void> logStandard(const char* name, Json parameters, QString failureText);
    std::shared_ptr<ProductAnalyticsSink> service();

    std::shared_ptr<ProductAnalyticsSink> service_;
};

extern const Pod<AnalyticsService> analyticsServicePod;

}  // namespace tavirol
