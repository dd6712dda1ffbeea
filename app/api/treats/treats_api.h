/*
 * Declares a coroutine client whose calls each send one HTTP request and turn the JSON answer into
 * a typed value; of its two private helpers, the one a call uses decides how a failed request is
 * reported.
 */
#pragma once
// TreatsApi: the treats interface of the public backend under "/api/v1/public/treats".
#include "api/public_api/public_api_service.h"
#include "api/treats/treats_models.h"

namespace tavirol {

class TreatsApi {
public:
    explicit TreatsApi(std::shared_ptr<PublicApiService> api);

    QCoro::Task<TreatsSummary> getSummary();
    QCoro::Task<TreatEventsResponse> postEvents(std::vector<TreatEventRequest> events);
    QCoro::Task<TreatShop> getShop(QString localDate);
    QCoro::Task<TreatPurchase> buy(QString itemCode);
    QCoro::Task<TreatOutfit> wear(QString itemCode, bool worn);
    QCoro::Task<TreatDogTreatGiven> giveDogTreat(QString localDate, QString requestId);
    // Returns the balance the answer reports, not the amount added.
    QCoro::Task<std::int64_t> addTestTreats(std::int64_t amount, QString requestId);

    // These raise StreakFreezeError in place of an HTTP failure.
    QCoro::Task<StreakFreezeStatus> getStreakFreeze();
    QCoro::Task<StreakFreezeChange> buyStreakFreeze(QString requestId);
    QCoro::Task<StreakFreezeChange> useStreakFreezes(std::vector<QString> localDates, QString today);
    QCoro::Task<StreakFreezeChange> repairStreak(std::vector<QString> missedDates, QString today, bool byLessons);

private:
    QCoro::Task<Json> plain(HttpRequest request, QString failureLine, const char* operation);
    // Gives back a JSON object or throws; a body of another kind raises FormatException, not
    // StreakFreezeError.
    QCoro::Task<Json> streakFreeze(HttpRequest request, const char* operation);

    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("treats-api")};
};

extern const Pod<TreatsApi> treatsApiPod;

}  // namespace tavirol
