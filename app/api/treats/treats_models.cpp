/*
 * Turns JSON answers about treats into plain structs, and HTTP failures into enum values a caller
 * can switch on. Reading is mostly tolerant: the helpers at the top skip list items that are not
 * objects and fill in defaults, so a partly filled answer still gives a record. Larger records
 * build their nested lists by passing the item type to objectItems, which calls that type's
 * fromJson. For failures, detailsOf and reasonOf pull the reason text out of the error body, and
 * the two mappings compare it with known codes before falling back to a general value.
 */
#include "api/treats/treats_models.h"

#include "api/client_environment.h"

namespace tavirol {

namespace {

// A missing key or a value that is not a list gives an empty vector. The result can be shorter
// than the JSON list, as [null, {}] gives one record, so its indexes must not be matched with
// positions in the answer.
template <class T>
std::vector<T> objectItems(const Json& j, const char* key) {
    std::vector<T> out;
    const Json* v = json::member(j, key);
    if (!v || !v->is_array()) return out;
    for (const auto& item : *v)
        if (item.is_object()) out.push_back(T::fromJson(item));
    return out;
}

// Absent text and text that iso8601::parse rejects both end as nullopt, so callers cannot tell the
// two apart.
std::optional<Instant> dateTimeOrNothing(const Json& j, const char* key) {
    const auto text = json::optionalString(j, key);
    if (!text) return std::nullopt;
    return iso8601::parse(*text);
}

std::int64_t num(const Json& j, const char* key, std::int64_t fallback = 0) {
    return json::numberTruncOr(j, key, fallback);
}

// The function returns a reference, so the static empty object stands in when the body has no
// "details" object. Lookups in it find nothing, and callers need no null check.
const Json& detailsOf(const HttpException& error) {
    static const Json empty = Json::object();
    const Json& body = error.responseData();
    const Json* details = json::member(body, "details");
    return (details && details->is_object()) ? *details : empty;
}

// Only a string counts as a reason; a number or an object under that key is treated like a missing
// one.
std::optional<QString> reasonOf(const Json& details) {
    const Json* r = json::member(details, "reason");
    if (r && r->is_string()) return QString::fromStdString(r->get<std::string>());
    return std::nullopt;
}

}  // namespace

Json TreatEventRequest::toJson() const {
    Json j = Json::object();
    j["event_id"] = eventId.toStdString();
    j["type"] = type.toStdString();
    j["occurred_at"] = iso8601::toUtcString(occurredAt).toStdString();
    j["local_date"] = localDate.toStdString();
    // A value that is not an object, null included, is replaced by {}, so the receiver gets an
    // object under "data" in either case.
    j["data"] = data.is_object() ? data : Json::object();
    return j;
}

QString toString(TreatEventResultStatus s) {
    // The enum's numeric value is the index, so the table must keep the order and length of the
    // declaration: deferred is 3 and picks the fourth name. An enumerator added without a name
    // here would read past the end.
    static const char* names[] = {"applied", "duplicate", "rejected", "deferred"};
    return QStringLiteral("TreatEventResultStatus.") + QLatin1String(names[static_cast<int>(s)]);
}

TreatAward TreatAward::fromJson(const Json& j) {
    return {json::stringOr(j, "rule", {}), num(j, "amount"), num(j, "threshold")};
}

TreatEventResult TreatEventResult::fromJson(const Json& j) {
    TreatEventResult r;
    r.eventId = json::stringOr(j, "event_id", {});
    // An absent status equals none of the literals and an unknown word matches none, so in both
    // cases r.status stays empty instead of claiming an outcome.
    const auto status = json::optionalString(j, "status");
    if (status == QLatin1String("applied")) r.status = TreatEventResultStatus::applied;
    else if (status == QLatin1String("duplicate")) r.status = TreatEventResultStatus::duplicate;
    else if (status == QLatin1String("rejected")) r.status = TreatEventResultStatus::rejected;
    else if (status == QLatin1String("deferred")) r.status = TreatEventResultStatus::deferred;
    r.reason = json::optionalString(j, "reason");
    r.awards = objectItems<TreatAward>(j, "awards");
    return r;
}

TreatEventsResponse TreatEventsResponse::fromJson(const Json& j) {
    return {json::boolOr(j, "enabled", false), num(j, "balance"), objectItems<TreatEventResult>(j, "results")};
}

TreatLevel TreatLevel::fromJson(const Json& j) {
    TreatLevel l{json::stringOr(j, "ladder", {}), num(j, "threshold")};
    (void)json::optionalNumberTrunc(j, "amount");
    (void)json::boolOr(j, "counted_in_gift", false);
    (void)json::optionalString(j, "reached_at");
    return l;
}

TreatsSummary TreatsSummary::fromJson(const Json& j) {
    TreatsSummary s;
    s.enabled = json::boolOr(j, "enabled", false);
    s.balance = num(j, "balance");
    // This is a copy because "ladders" may be added to it. A top-level "ladders" object replaces
    // one found inside "amounts", so TreatsAmounts::fromJson reads both from a single object.
    Json amounts = Json::object();
    if (const Json* a = json::member(j, "amounts"); a && a->is_object()) amounts = *a;
    if (const Json* l = json::member(j, "ladders"); l && l->is_object()) amounts["ladders"] = *l;
    s.amounts = TreatsAmounts::fromJson(amounts);
    s.levels = objectItems<TreatLevel>(j, "levels");
    if (const Json* recent = json::member(j, "recent"); recent && recent->is_array()) {
        for (const auto& row : *recent) {
            if (!row.is_object()) continue;
            (void)json::optionalString(row, "rule");
            (void)json::optionalNumberTrunc(row, "amount");
            (void)json::optionalString(row, "local_date");
            (void)json::optionalString(row, "created_at");
        }
    }
    return s;
}

QString toString(TreatShopGroup g) {
    // Indexed by enum value like the status names: wear is 0, corner 1, rooms 2.
    static const char* names[] = {"wear", "corner", "rooms"};
    return QStringLiteral("TreatShopGroup.") + QLatin1String(names[static_cast<int>(g)]);
}

// Slots not named here, an empty one included, fall through to wear, so a new kind of room or
// corner item needs its own line.
TreatShopGroup TreatShopItem::group() const {
    if (slot == QLatin1String("room")) return TreatShopGroup::rooms;
    if (slot == QLatin1String("toy") || slot == QLatin1String("bowl") || slot == QLatin1String("bed"))
        return TreatShopGroup::corner;
    return TreatShopGroup::wear;
}

// Tries the exact locale, then any name in the same language, then US English, then the item code.
// With language "pt", country "PT" and names for "en-US" and "pt-BR", there is no "pt-PT", so the
// second step picks the "pt-BR" name.
QString TreatShopItem::nameFor(const ShopLocale& locale) const {
    const QString language = canonicalLanguageCode(locale.languageCode);
    // Returns an empty string for an unknown key, so the isEmpty checks treat a missing name and
    // an empty name alike.
    const auto lookup = [&](const QString& key) -> QString {
        for (const auto& [k, v] : names)
            if (k == key) return v;
        return {};
    };
    if (!locale.countryCode.isEmpty()) {
        const QString exact = lookup(language + QLatin1Char('-') + locale.countryCode);
        if (!exact.isEmpty()) return exact;
    }
    // The section call yields the part before the first hyphen, or the whole key if there is none,
    // so "pt" and "pt-BR" both match "pt". The first non-empty match in the vector wins.
    for (const auto& [k, v] : names)
        if (!v.isEmpty() && k.section(QLatin1Char('-'), 0, 0) == language) return v;
    const QString english = lookup(QStringLiteral("en-US"));
    if (!english.isEmpty()) return english;
    return code;
}

TreatShopItem TreatShopItem::fromJson(const Json& j) {
    TreatShopItem i;
    i.code = json::stringOr(j, "code", {});
    i.slot = json::stringOr(j, "slot", {});
    // Stays optional so that an item without a price differs from one that costs 0.
    i.price = json::optionalNumberTrunc(j, "price");
    if (const Json* u = json::member(j, "unlock"); u && u->is_object())
        i.unlock = TreatShopUnlock{json::stringOr(*u, "ladder", {}), num(*u, "threshold")};
    if (const Json* n = json::member(j, "names"); n && n->is_object())
        for (const auto& [k, v] : n->items())
            if (v.is_string()) i.names.emplace_back(QString::fromStdString(k), QString::fromStdString(v.get<std::string>()));
    i.imageUrl = json::stringOr(j, "image_url", {});
    i.availableUntil = dateTimeOrNothing(j, "available_until");
    i.owned = json::boolOr(j, "owned", false);
    i.worn = json::boolOr(j, "worn", false);
    return i;
}

// Takes a pointer so the result of json::member can be passed straight in; null or a non-object
// gives an empty outfit, and slots whose value is not a string are left out.
TreatOutfit TreatShop::outfitFrom(const Json* value) {
    TreatOutfit out;
    if (!value || !value->is_object()) return out;
    for (const auto& [k, v] : value->items())
        if (v.is_string()) out[QString::fromStdString(k)] = QString::fromStdString(v.get<std::string>());
    return out;
}

TreatShop TreatShop::fromJson(const Json& j) {
    TreatShop s;
    s.enabled = json::boolOr(j, "enabled", false);
    s.balance = num(j, "balance");
    s.items = objectItems<TreatShopItem>(j, "items");
    s.outfit = outfitFrom(json::member(j, "outfit"));
    if (const Json* d = json::member(j, "dog_treat"); d && d->is_object()) {
        const auto limit = num(*d, "daily_limit");
        // Without a positive daily limit dogTreats stays empty, so a limit of 0 reads the same as
        // no "dog_treat" object at all.
        if (limit > 0) s.dogTreats = TreatDogTreats{num(*d, "price"), limit, num(*d, "fed_today")};
    }
    return s;
}

TreatDogTreatGiven TreatDogTreatGiven::fromJson(const Json& j) {
    // The feeding numbers sit at the top level of this answer, not under "dog_treat", and a limit
    // of 0 is kept here.
    return {TreatDogTreats{num(j, "price"), num(j, "daily_limit"), num(j, "fed_today")}, num(j, "balance")};
}

TreatPurchase TreatPurchase::fromJson(const Json& j) {
    (void)json::optionalString(j, "item_code");
    return {json::boolOr(j, "already_owned", false), num(j, "balance")};
}

StreakFreezeStatus StreakFreezeStatus::fromJson(const Json& j) {
    StreakFreezeStatus s;
    s.enabled = json::boolOr(j, "enabled", false);
    s.held = num(j, "held");
    // The fallback repeats the member default in the header; change both together.
    s.maxHeld = num(j, "max_held", 2);
    s.balance = num(j, "balance");
    s.price = num(j, "price");
    s.repairPrice = num(j, "repair_price");
    s.repairLessons = num(j, "repair_lessons");
    if (const Json* days = json::member(j, "frozen_days"); days && days->is_array())
        for (const auto& d : *days)
            if (d.is_object()) {
                (void)json::optionalString(d, "kind");
                s.frozenDays.push_back({json::stringOr(d, "local_date", {})});
            }
    (void)json::optionalNumberTrunc(j, "milestone_days");
    (void)json::optionalNumberTrunc(j, "repair_window_hours");
    return s;
}

StreakFreezeChange StreakFreezeChange::fromJson(const Json& j) {
    StreakFreezeChange c;
    // The status fields sit beside the change lists in the same object, so the whole body is
    // parsed as a status first.
    c.status = StreakFreezeStatus::fromJson(j);
    // Both lists go into one vector, frozen dates before repaired ones; a date present in both
    // appears twice.
    for (const char* key : {"frozen_now", "repaired_now"}) {
        const Json* v = json::present(j, key);
        if (!v) continue;
        // Unlike the lists read through objectItems, a value of the wrong type is refused here
        // instead of being taken as empty.
        if (!v->is_array()) throw JsonReadException(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
        for (const auto& t : json::textItems(*v)) c.changedDates.push_back(t);
    }
    (void)json::boolOr(j, "already_bought", false);
    return c;
}

QString toString(StreakFreezeFailure f) {
    static const char* names[] = {"off",       "noFreezes", "limit",     "notForSale",       "notEnoughTreats",
                                  "repairClosed", "useFreezes", "repairOff", "notEnoughLessons", "offline"};
    return QStringLiteral("StreakFreezeFailure.") + QLatin1String(names[static_cast<int>(f)]);
}

StreakFreezeError::StreakFreezeError(StreakFreezeFailure failure, std::int64_t done, std::int64_t needed)
    : AppError(toString(failure)), failure_(failure), done_(done), needed_(needed) {}

// A known reason decides before the status code does, so a 404 carrying "no_freezes" becomes
// noFreezes, not off.
StreakFreezeError StreakFreezeError::from(const HttpException& error) {
    const Json& details = detailsOf(error);
    static const std::vector<std::pair<const char*, StreakFreezeFailure>> table{
        {"streak_freeze_off", StreakFreezeFailure::off},
        {"no_freezes", StreakFreezeFailure::noFreezes},
        {"freeze_limit", StreakFreezeFailure::limit},
        {"not_for_sale", StreakFreezeFailure::notForSale},
        {"not_enough_treats", StreakFreezeFailure::notEnoughTreats},
        {"repair_window_closed", StreakFreezeFailure::repairClosed},
        {"use_freezes", StreakFreezeFailure::useFreezes},
        {"repair_off", StreakFreezeFailure::repairOff},
        {"not_enough_lessons", StreakFreezeFailure::notEnoughLessons},
    };
    std::optional<StreakFreezeFailure> failure;
    if (const auto reason = reasonOf(details))
        for (const auto& [text, value] : table)
            if (*reason == QLatin1String(text)) failure = value;
    // Without a known reason, a 404 is taken as the feature being off and any other status as
    // offline. The optional is therefore filled before it is dereferenced below.
    if (!failure) failure = error.statusCode() == 404 ? StreakFreezeFailure::off : StreakFreezeFailure::offline;
    // A count that is missing or has no integer part becomes 0, so the lesson numbers mean
    // something only for failures that send them.
    const auto number = [&](const char* key) -> std::int64_t {
        const Json* v = json::member(details, key);
        return v ? json::integerPart<std::int64_t>(*v).value_or(0) : 0;
    };
    return StreakFreezeError(*failure, number("lessons_done"), number("lessons_needed"));
}

// Looks at the reason alone and not at the status code; a missing or unknown reason becomes
// offline.
TreatShopFailure treatShopFailureFromHttp(const HttpException& error) {
    const auto reason = reasonOf(detailsOf(error));
    if (!reason) return TreatShopFailure::offline;
    if (*reason == QLatin1String("not_enough_treats")) return TreatShopFailure::notEnoughTreats;
    if (*reason == QLatin1String("shop_closed")) return TreatShopFailure::shopClosed;
    if (*reason == QLatin1String("full_today")) return TreatShopFailure::dogFull;
    // These four reasons share one result, so callers cannot tell an unowned item from one that
    // was not found.
    if (*reason == QLatin1String("item_not_found") || *reason == QLatin1String("not_for_sale") ||
        *reason == QLatin1String("not_owned") || *reason == QLatin1String("invalid_item"))
        return TreatShopFailure::itemGone;
    return TreatShopFailure::offline;
}

TreatShopFailure treatShopFailureFromError(const std::exception_ptr& error) {
    try {
        // std::rethrow_exception must not be given a null pointer, so a null error skips it and
        // reaches the final return. Rethrowing is what lets the catch clauses pick by the
        // exception's type.
        if (error) std::rethrow_exception(error);
    } catch (const HttpException& e) {
        return treatShopFailureFromHttp(e);
    } catch (...) {
    }
    return TreatShopFailure::offline;
}

}  // namespace tavirol
