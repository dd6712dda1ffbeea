/*
 * Talks to the treats backend: each public coroutine builds one HTTP request, awaits its JSON
 * answer and turns that into a typed result. Two private helpers do the sending: plain goes
 * through the shared requestObject, while streakFreeze fetches by itself so that it can turn an
 * HTTP failure into StreakFreezeError. The methods keep nothing between calls beyond the service
 * pointer and the logger, so they need no particular order. Dates and request ids come from the
 * caller and go out as given.
 */
#include "api/treats/treats_api.h"

namespace tavirol {

namespace {
// No trailing slash: the suffixes below bring their own, and getSummary asks for this path as it
// is.
const QString kBase = QStringLiteral("/api/v1/public/treats");

// Keeps order and duplicates; starting from Json::array() makes an empty list go out as [] and not
// as null.
Json textArray(const std::vector<QString>& list) {
    Json a = Json::array();
    for (const auto& s : list) a.push_back(s.toStdString());
    return a;
}
}  // namespace

TreatsApi::TreatsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

const Pod<TreatsApi> treatsApiPod([] { return std::make_shared<TreatsApi>(publicApiServicePod.get()); });

// Hands requestObject two texts, one for a failed request and one for an answer of the wrong form.
// Awaiting here, instead of returning the inner task, keeps call alive in this coroutine's frame
// until the request is done. operation is a bare pointer, so it must outlive the task; the callers
// pass string literals.
QCoro::Task<Json> TreatsApi::plain(HttpRequest request, QString failureLine, const char* operation) {
    FamilyCall call{log_, failureLine, QStringLiteral("Unexpected response format for ") + QLatin1String(operation)};
    call.warnOnFailure = true;
    co_return co_await requestObject(*api_, std::move(request), call);
}

// Callers can meet two kinds of exception: StreakFreezeError when the fetch raised HttpException,
// and FormatException when it succeeded but the body is not an object. Anything else that fetch
// throws passes through without a log line here.
QCoro::Task<Json> TreatsApi::streakFreeze(HttpRequest request, const char* operation) {
    HttpResponse response;
    std::optional<HttpException> failure;
    try {
        response = co_await api_->http().fetch(std::move(request));
    } catch (const HttpException& e) {
        // Copied out of the handler, so that logging and the new throw happen after the catch
        // block has ended.
        failure = e;
    }
    if (failure) {
        log_.warning(QStringLiteral("Streak freeze ") + QLatin1String(operation) + QStringLiteral(" failed"),
                     LogError(failure->message()));
        throw StreakFreezeError::from(*failure);
    }
    if (!response.data.is_object()) {
        const QString text = QStringLiteral("Unexpected response format for ") + QLatin1String(operation);
        log_.error(text);
        throw FormatException(text);
    }
    // data is a member of a local, which co_return would copy without the explicit move.
    co_return std::move(response.data);
}

QCoro::Task<TreatsSummary> TreatsApi::getSummary() {
    auto call = plain(makeRequest("GET", kBase), QStringLiteral("Failed to load treats"), "getSummary");
    const Json body = co_await std::move(call);
    co_return TreatsSummary::fromJson(body);
}

QCoro::Task<TreatEventsResponse> TreatsApi::postEvents(std::vector<TreatEventRequest> events) {
    Json payload = Json::object();
    // Set before the loop so that an empty list still sends "events" as [].
    payload["events"] = Json::array();
    for (const auto& e : events) payload["events"].push_back(e.toJson());
    auto call = plain(makeRequest("POST", kBase + QStringLiteral("/events"), payload),
                      QStringLiteral("Failed to send treat events"), "postEvents");
    const Json body = co_await std::move(call);
    co_return TreatEventsResponse::fromJson(body);
}

QCoro::Task<TreatShop> TreatsApi::getShop(QString localDate) {
    std::vector<std::pair<QString, QString>> query;
    query.emplace_back(QStringLiteral("local_date"), localDate);
    auto call = plain(makeRequest("GET", kBase + QStringLiteral("/shop"), std::nullopt, std::move(query)),
                      QStringLiteral("Failed to load the treats shop"), "getShop");
    const Json body = co_await std::move(call);
    co_return TreatShop::fromJson(body);
}

QCoro::Task<TreatPurchase> TreatsApi::buy(QString itemCode) {
    Json payload = Json::object();
    payload["item_code"] = itemCode.toStdString();
    auto call = plain(makeRequest("POST", kBase + QStringLiteral("/shop/purchases"), payload),
                      QStringLiteral("Failed to buy ") + itemCode, "buy");
    const Json body = co_await std::move(call);
    co_return TreatPurchase::fromJson(body);
}

QCoro::Task<TreatOutfit> TreatsApi::wear(QString itemCode, bool worn) {
    Json payload = Json::object();
    payload["item_code"] = itemCode.toStdString();
    payload["worn"] = worn;
    auto call = plain(makeRequest("POST", kBase + QStringLiteral("/shop/outfit"), payload),
                      QStringLiteral("Failed to change the outfit"), "wear");
    const Json body = co_await std::move(call);
    // Only the "outfit" part of the answer is read; body must stay alive during this call because
    // json::member returns a pointer.
    co_return TreatShop::outfitFrom(json::member(body, "outfit"));
}

QCoro::Task<TreatDogTreatGiven> TreatsApi::giveDogTreat(QString localDate, QString requestId) {
    Json payload = Json::object();
    payload["request_id"] = requestId.toStdString();
    payload["local_date"] = localDate.toStdString();
    auto call = plain(makeRequest("POST", kBase + QStringLiteral("/dog-treats"), payload),
                      QStringLiteral("Failed to give the dog a treat"), "giveDogTreat");
    const Json body = co_await std::move(call);
    co_return TreatDogTreatGiven::fromJson(body);
}

// The result is the balance named in the answer, not the amount added. 0 is the fallback, so a
// caller cannot tell it from a real balance of zero.
QCoro::Task<std::int64_t> TreatsApi::addTestTreats(std::int64_t amount, QString requestId) {
    Json payload = Json::object();
    payload["amount"] = amount;
    payload["request_id"] = requestId.toStdString();
    auto call = plain(makeRequest("POST", kBase + QStringLiteral("/test-grants"), payload),
                      QStringLiteral("Failed to add test treats"), "addTestTreats");
    const Json body = co_await std::move(call);
    co_return json::numberTruncOr(body, "balance", 0);
}

QCoro::Task<StreakFreezeStatus> TreatsApi::getStreakFreeze() {
    auto call = streakFreeze(makeRequest("GET", kBase + QStringLiteral("/streak-freeze")), "getStreakFreeze");
    const Json body = co_await std::move(call);
    co_return StreakFreezeStatus::fromJson(body);
}

QCoro::Task<StreakFreezeChange> TreatsApi::buyStreakFreeze(QString requestId) {
    Json payload = Json::object();
    payload["request_id"] = requestId.toStdString();
    auto call = streakFreeze(
        makeRequest("POST", kBase + QStringLiteral("/streak-freeze/purchases"), payload), "buyStreakFreeze");
    const Json body = co_await std::move(call);
    co_return StreakFreezeChange::fromJson(body);
}

QCoro::Task<StreakFreezeChange> TreatsApi::useStreakFreezes(std::vector<QString> localDates, QString today) {
    Json payload = Json::object();
    payload["local_dates"] = textArray(localDates);
    payload["today"] = today.toStdString();
    auto call = streakFreeze(
        makeRequest("POST", kBase + QStringLiteral("/streak-freeze/uses"), payload), "useStreakFreezes");
    const Json body = co_await std::move(call);
    co_return StreakFreezeChange::fromJson(body);
}

// Both ways of repairing use one endpoint and differ only in "method": byLessons true sends
// "lessons", false sends "treats". The missed dates go along either way.
QCoro::Task<StreakFreezeChange> TreatsApi::repairStreak(std::vector<QString> missedDates, QString today,
                                                        bool byLessons) {
    Json payload = Json::object();
    payload["method"] = byLessons ? "lessons" : "treats";
    payload["missed_dates"] = textArray(missedDates);
    payload["today"] = today.toStdString();
    auto call = streakFreeze(
        makeRequest("POST", kBase + QStringLiteral("/streak-freeze/repairs"), payload), "repairStreak");
    const Json body = co_await std::move(call);
    co_return StreakFreezeChange::fromJson(body);
}

}  // namespace tavirol
