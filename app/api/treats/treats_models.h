/*
 * Declares value types that hold parsed answers, with member defaults that describe a feature that
 * is switched off and empty. Most are filled by a static fromJson and then read directly;
 * TreatEventRequest goes the other way through toJson. Optional members mark facts the answer may
 * leave out, which a zero or an empty string could not express. Failures travel separately, either
 * as a thrown StreakFreezeError or as a TreatShopFailure value.
 */
#pragma once
// Records of the treats family: reward events, the summary, the shop, feeding the dog and
// streak freezes, with the two failure mappings.
#include "api/api_json.h"
#include "api/http/http_client.h"
#include "api/treats/treats_config.h"
#include "base/errors/app_error.h"
#include "base/time/instant.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace tavirol {

struct TreatEventRequest {
    QString eventId;
    QString type;  // the event type's wire name
    Instant occurredAt;
    QString localDate;  // "yyyy-MM-dd"
    Json data = Json::object();
    Json toJson() const;
};

// The order matters: toString uses the numeric value as an index into a table of names.
enum class TreatEventResultStatus { applied, duplicate, rejected, deferred };
QString toString(TreatEventResultStatus s);  // "TreatEventResultStatus.applied"

struct TreatAward {
    QString rule;
    std::int64_t amount = 0;
    std::int64_t threshold = 0;
    static TreatAward fromJson(const Json& j);
};

struct TreatEventResult {
    QString eventId;
    // Empty when the answer has no status or one this enum does not know; check it before reading.
    std::optional<TreatEventResultStatus> status;
    std::optional<QString> reason;
    std::vector<TreatAward> awards;
    static TreatEventResult fromJson(const Json& j);
};

struct TreatEventsResponse {
    bool enabled = false;
    std::int64_t balance = 0;
    std::vector<TreatEventResult> results;
    static TreatEventsResponse fromJson(const Json& j);
};

struct TreatLevel {
    QString ladder;
    std::int64_t threshold = 0;
    static TreatLevel fromJson(const Json& j);
};

struct TreatsSummary {
    bool enabled = false;
    std::int64_t balance = 0;
    TreatsAmounts amounts;
    std::vector<TreatLevel> levels;
    static TreatsSummary fromJson(const Json& j);
};

// Declaration order is tied to the name table in toString.
enum class TreatShopGroup { wear, corner, rooms };
QString toString(TreatShopGroup g);

struct TreatShopUnlock {
    QString ladder;
    std::int64_t threshold = 0;
};

// A locale for item names: language and country codes.
struct ShopLocale {
    QString languageCode;
    QString countryCode;
};

// One item of the shop. Its group is worked out from slot on each call, not stored, so changing
// slot changes the group as well.
struct TreatShopItem {
    QString code;
    QString slot;
    // Empty means no price was given, which is not the same as 0.
    std::optional<std::int64_t> price;
    std::optional<TreatShopUnlock> unlock;
    std::vector<std::pair<QString, QString>> names;  // locale key -> name, in answer order
    QString imageUrl;
    std::optional<Instant> availableUntil;
    bool owned = false;
    bool worn = false;

    TreatShopGroup group() const;
    QString nameFor(const ShopLocale& locale) const;
    static TreatShopItem fromJson(const Json& j);
};

struct TreatDogTreats {
    std::int64_t price = 0;
    std::int64_t dailyLimit = 0;
    std::int64_t fedToday = 0;
    // Keeps price and limit and replaces only the count, without checking it against dailyLimit:
    // {5, 3, 1} with 2 gives {5, 3, 2}.
    TreatDogTreats copyWith(std::int64_t newFedToday) const { return {price, dailyLimit, newFedToday}; }
    bool operator==(const TreatDogTreats&) const = default;
};

using TreatOutfit = std::map<QString, QString>;  // slot -> item code

struct TreatShop {
    bool enabled = false;
    std::int64_t balance = 0;
    std::vector<TreatShopItem> items;
    TreatOutfit outfit;
    // Set only when the answer has a daily limit above 0, so a present value can be divided by or
    // counted up to dailyLimit.
    std::optional<TreatDogTreats> dogTreats;
    static TreatShop fromJson(const Json& j);
    // Accepts null, which gives an empty outfit.
    static TreatOutfit outfitFrom(const Json* value);
};

struct TreatDogTreatGiven {
    TreatDogTreats dogTreats;
    std::int64_t balance = 0;
    static TreatDogTreatGiven fromJson(const Json& j);
};

struct TreatPurchase {
    bool alreadyOwned = false;
    std::int64_t balance = 0;
    static TreatPurchase fromJson(const Json& j);
};

struct StreakFrozenDay {
    QString localDate;
};

struct StreakFreezeStatus {
    bool enabled = false;
    std::int64_t held = 0;
    // Also the fallback fromJson uses when "max_held" is missing.
    std::int64_t maxHeld = 2;
    std::int64_t balance = 0;
    std::int64_t price = 0;
    std::int64_t repairPrice = 0;
    std::int64_t repairLessons = 0;
    std::vector<StreakFrozenDay> frozenDays;
    static StreakFreezeStatus fromJson(const Json& j);
};

struct StreakFreezeChange {
    StreakFreezeStatus status;
    // Frozen dates first, then repaired ones, in the order they were received.
    std::vector<QString> changedDates;
    static StreakFreezeChange fromJson(const Json& j);
};

// Declaration order must match the name table in toString, which also supplies the message text of
// StreakFreezeError.
enum class StreakFreezeFailure {
    off, noFreezes, limit, notForSale, notEnoughTreats, repairClosed, useFreezes, repairOff, notEnoughLessons, offline
};
QString toString(StreakFreezeFailure f);

// Carries the failure as a value next to the message, so callers can switch on failure() instead
// of comparing text. The failure and both counts are fixed at construction.
class StreakFreezeError : public AppError {
public:
    StreakFreezeError(StreakFreezeFailure failure, std::int64_t lessonsDone, std::int64_t lessonsNeeded);
    StreakFreezeFailure failure() const { return failure_; }
    std::int64_t lessonsDone() const { return done_; }
    std::int64_t lessonsNeeded() const { return needed_; }
    // Both lesson counts are 0 when the error body does not give them.
    static StreakFreezeError from(const HttpException& error);

private:
    StreakFreezeFailure failure_;
    std::int64_t done_;
    std::int64_t needed_;
};

// offline also covers HTTP failures whose reason is missing or not recognised.
enum class TreatShopFailure { notEnoughTreats, shopClosed, dogFull, itemGone, offline };
// `offline` for every failure that is not an HTTP failure.
TreatShopFailure treatShopFailureFromError(const std::exception_ptr& error);
TreatShopFailure treatShopFailureFromHttp(const HttpException& error);

}  // namespace tavirol
