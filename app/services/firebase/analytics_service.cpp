/*
 * Turns typed calls into named analytics events and passes them to one shared sink. Two private
 * funnels do the sending: logEvent() normalises the parameter values itself, while logStandard()
 * sends its Json as given, so its callers shape the values first. Both catch std::exception, log
 * it and finish normally, which keeps an analytics failure away from the feature that reported the
 * event. The methods above the funnels mainly choose an event name and its parameter keys; these
 * strings are what the recorded data is read by, so changing one splits the history of that event.
 */
#include "services/firebase/analytics_service.h"

#include "services/firebase/cloud_support.h"
#include "services/firebase/firebase_service.h"
#include "services/logger/logger_service.h"

namespace tavirol {

const Pod<AnalyticsService> analyticsServicePod([] { return std::make_shared<AnalyticsService>(); });

namespace {
// For the events that go through logStandard(), which doesn't shorten texts: the cut has to happen
// before the value enters the Json.
std::string s(const QString& text) { return AnalyticsService::firebaseText(text).toStdString(); }
}  // namespace

// The limit counts QString's UTF-16 units, not bytes: a text of 130 units keeps its first 100, one
// of 100 or fewer comes back whole, and an empty one stays empty.
QString AnalyticsService::firebaseText(const QString& text) { return text.left(100); }

// Numbers must be let through first, since the last step turns whatever is left into text. For
// example 7 stays 7, true becomes "true", null becomes "null" and the array [1,2] becomes "[1,2]".
Json AnalyticsService::firebaseParameterValue(const Json& value) {
    if (value.is_number()) return value;
    if (value.is_boolean()) return Json(value.get<bool>() ? "true" : "false");
    // A string is read out directly because dump() would wrap it in quotes and escape it; dump()
    // serves arrays, objects and null.
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    return Json(firebaseText(text).toStdString());
}

// Fetches the sink on first use and keeps it. A null answer isn't remembered, so the next call
// asks again. Callers use it inside their try blocks, so a failure to obtain the sink is logged
// like a failed send.
std::shared_ptr<ProductAnalyticsSink> AnalyticsService::service() {
    if (!service_) service_ = firebaseServicePod().analyticsInstance();
    return service_;
}

QCoro::Task<void> AnalyticsService::logEvent(const char* name, Parameters parameters) {
    try {
        Json params = Json::object();
        // Normalising here lets the custom-event methods pass raw values. If a key appears twice
        // in the list, the later value replaces the earlier one.
        for (auto& [key, value] : parameters) params[key] = firebaseParameterValue(value);
        auto logging = service()->logEvent(QString::fromUtf8(name), std::move(params));
        co_await std::move(logging);
    } catch (const std::exception& e) {
        DevLogger::root().error(QStringLiteral("Error logging event"), e, cloud_support::currentStackTrace());
    }
}

// The Json goes out untouched, so a caller must write bools as text and cut long texts itself, as
// logSearchResult() does. The failure text is taken by value because it is needed after the
// suspension, when the caller's own string may be gone.
QCoro::Task<void> AnalyticsService::logStandard(const char* name, Json parameters, QString failureText) {
    try {
        auto logging = service()->logEvent(QString::fromUtf8(name), std::move(parameters));
        co_await std::move(logging);
    } catch (const std::exception& e) {
        DevLogger::root().error(failureText, e, cloud_support::currentStackTrace());
    }
}

QCoro::Task<void> AnalyticsService::setUserId(std::optional<QString> id) {
    try {
        std::optional<QString> trimmed;
        // A blank id counts as no id: "  ab1 " is sent as "ab1", while "   " is sent as nullopt,
        // the same as for a signed-out user.
        if (id && !id->trimmed().isEmpty()) trimmed = id->trimmed();
        // The local owner keeps the sink alive while the call is suspended.
        const std::shared_ptr<ProductAnalyticsSink> sink = service();
        co_await sink->setUserId(trimmed);
    } catch (const std::exception& e) {
        DevLogger::root().error(QStringLiteral("Error setting analytics user id"), e, cloud_support::currentStackTrace());
    }
}

// Just one property is written, whatever the value; AuthService::syncAnalyticsUser() passes
// "anonymous", "authorized" or "signed_out".
QCoro::Task<void> AnalyticsService::setUserProperty(QString value) {
    try {
        auto setting = service()->setUserProperty(QString::fromUtf8("auth_state"), value);
        co_await std::move(setting);
    } catch (const std::exception& e) {
        DevLogger::root().error(QStringLiteral("Error setting analytics user property"), e, cloud_support::currentStackTrace());
    }
}

QCoro::Task<void> AnalyticsService::logScreen(std::optional<QString> name) {
    // The "initial" and "authCheck" routes and a missing or empty name produce no event, so the
    // screen statistics hold just the other named routes.
    if (!name || name->isEmpty() || *name == QLatin1String("initial") || *name == QLatin1String("authCheck")) co_return;
    const std::string n = name->toStdString();
    Json parameters = Json::object();
    parameters["screen_name"] = n;
    parameters["screen_class"] = n;
    auto logging = logStandard("screen_view", std::move(parameters), QString::fromUtf8("Error logging screen"));
    co_await std::move(logging);
}

QCoro::Task<void> AnalyticsService::logAppOpen() {
    return logStandard("app_open", Json::object(), QString::fromUtf8("Error logging app open"));
}

QCoro::Task<void> AnalyticsService::logSearch(QString resourceName, QString searchTerm) {
    return logStandard("search", Json{{"search_term", s(searchTerm)}, {"resource_name", s(resourceName)}},
                         QString::fromUtf8("Error logging search"));
}

QCoro::Task<void> AnalyticsService::logSearchResult(bool exactMatch, QString resourceName, QString result, QString searchTerm) {
    // The bool is written as text by hand, because logStandard() doesn't pass values through
    // firebaseParameterValue().
    return logStandard("view_search_results",
                         Json{{"search_term", s(searchTerm)}, {"resource_name", s(resourceName)}, {"result", s(result)},
                              {"is_exact_match", exactMatch ? "true" : "false"}},
                         QString::fromUtf8("Error logging search result"));
}

QCoro::Task<void> AnalyticsService::logSelectContent(QString contentType, QString itemId) {
    return logStandard("select_content", Json{{"content_type", contentType.toStdString()}, {"item_id", itemId.toStdString()}},
                         QString::fromUtf8("Error logging select content"));
}

QCoro::Task<void> AnalyticsService::logShare(QString contentType, QString itemId, QString method) {
    return logStandard("share",
                         Json{{"content_type", contentType.toStdString()}, {"item_id", itemId.toStdString()},
                              {"method", method.toStdString()}},
                         QString::fromUtf8("Error logging share"));
}

QCoro::Task<void> AnalyticsService::logSignUp(QString method) {
    return logStandard("sign_up", Json{{"method", method.toStdString()}}, QString::fromUtf8("Error logging sign up"));
}

QCoro::Task<void> AnalyticsService::logLogin(QString method) {
    return logStandard("login", Json{{"method", method.toStdString()}}, QString::fromUtf8("Error logging login"));
}

namespace {
// Wraps a text without cutting it: the custom events that use it go through logEvent(), which
// applies the limit. That is the difference from s().
Json t(const QString& v) { return Json(v.toStdString()); }
}  // namespace

QCoro::Task<void> AnalyticsService::logAddTermPhoto(std::int64_t count, QString result) {
    return logEvent("add_term_photo", {{"result", t(result)}, {"count", Json(count)}});
}
QCoro::Task<void> AnalyticsService::logAddTermVoice(std::optional<QString> language, QString result) {
    // A missing language is sent as an empty text, so the key is present in each of these events.
    return logEvent("add_term_voice", {{"result", t(result)}, {"language", t(language.value_or(QString()))}});
}
QCoro::Task<void> AnalyticsService::logAppInBackground() { return logEvent("app_in_background"); }
QCoro::Task<void> AnalyticsService::logAppIsDetached() { return logEvent("app_is_detached"); }
QCoro::Task<void> AnalyticsService::logAppShortcutOpened(QString action, QString source, QString state) {
    return logEvent("app_shortcut_opened", {{"action", t(action)}, {"source", t(source)}, {"state", t(state)}});
}
QCoro::Task<void> AnalyticsService::logDeleteAccount() { return logEvent("delete_account"); }
QCoro::Task<void> AnalyticsService::logHomeWidgetAddTapped(QString source) {
    return logEvent("home_widget_add_tapped", {{"source", t(source)}});
}
QCoro::Task<void> AnalyticsService::logHomeWidgetPlaced(bool placed) {
    // The state is carried by the event name, not by a parameter: true gives "home_widget_added",
    // false gives "home_widget_removed".
    return logEvent(placed ? "home_widget_added" : "home_widget_removed");
}
QCoro::Task<void> AnalyticsService::logHomeWidgetGuideStep(QString kind, QString source, std::int64_t pageIndex) {
    return logEvent("home_widget_guide_step", {{"page_index", Json(pageIndex)}, {"kind", t(kind)}, {"source", t(source)}});
}
QCoro::Task<void> AnalyticsService::logHomeWidgetOnboardingLater() { return logEvent("home_widget_onboarding_later"); }
QCoro::Task<void> AnalyticsService::logHomeWidgetOpened() { return logEvent("home_widget_opened"); }
QCoro::Task<void> AnalyticsService::logHomeWidgetSettingChanged(QString setting, QString state) {
    return logEvent("home_widget_setting_changed", {{"setting", t(setting)}, {"state", t(state)}});
}
QCoro::Task<void> AnalyticsService::logHomeWidgetStepsVideo(std::optional<QString> reason, bool started) {
    Parameters p{{"state", Json(started ? "started" : "failed")}};
    // Here a missing reason leaves the key out altogether, unlike the language in
    // logAddTermVoice().
    if (reason) p.emplace_back("reason", t(*reason));
    return logEvent("home_widget_steps_video", std::move(p));
}
QCoro::Task<void> AnalyticsService::logLogout() { return logEvent("logout"); }
QCoro::Task<void> AnalyticsService::logNewLanguagePair(QString pair) {
    return logEvent("new_language_pair", {{"language_pair", t(pair)}});
}
QCoro::Task<void> AnalyticsService::logReminderOpened(std::optional<QString> action, QString kind, std::int64_t streak,
                                                      std::int64_t variant) {
    // No action means that the reminder itself was opened, and this is reported as "tap".
    return logEvent("reminder_opened", {{"kind", t(kind)},
                                          {"variant", Json(variant)},
                                          {"streak", Json(streak)},
                                          {"action", t(action.value_or(QString::fromUtf8("tap")))}});
}
QCoro::Task<void> AnalyticsService::logReminderSettingChanged(bool on, QString setting, QString source) {
    // The state is written as "on" or "off"; passing the bool itself would make logEvent() send
    // "true" or "false".
    return logEvent("reminder_setting_changed", {{"setting", t(setting)}, {"state", Json(on ? "on" : "off")}, {"source", t(source)}});
}
QCoro::Task<void> AnalyticsService::logRemoveLanguagePair(QString pair) {
    return logEvent("remove_language_pair", {{"language_pair", t(pair)}});
}
QCoro::Task<void> AnalyticsService::logSetLanguagePair(QString pair) {
    // The event is called "select_language_pair", not after the method, so search for that name in
    // the recorded data.
    return logEvent("select_language_pair", {{"language_pair", t(pair)}});
}
// Take care with the argument order: three integers stand side by side, so the compiler won't
// notice a swap. Here the balance comes first and the amount last, while logTreatsEarned() starts
// with the amount.
QCoro::Task<void> AnalyticsService::logTreatsDogTreatGiven(std::int64_t balance, std::int64_t fedToday, std::int64_t amount) {
    return logEvent("treats_dog_treat_given", {{"amount", Json(amount)}, {"fed_today", Json(fedToday)}, {"balance", Json(balance)}});
}
QCoro::Task<void> AnalyticsService::logTreatsEarned(std::int64_t amount, std::int64_t balance, QString rule) {
    return logEvent("treats_earned", {{"rule", t(rule)}, {"amount", Json(amount)}, {"balance", Json(balance)}});
}
QCoro::Task<void> AnalyticsService::logTreatsGrantShown(std::int64_t amount, QString grantType) {
    return logEvent("treats_grant_shown", {{"grant_type", t(grantType)}, {"amount", Json(amount)}});
}
QCoro::Task<void> AnalyticsService::logTreatsItemBought(std::int64_t balance, QString item, std::int64_t amount) {
    return logEvent("treats_item_bought", {{"item", t(item)}, {"amount", Json(amount)}, {"balance", Json(balance)}});
}

}  // namespace tavirol
