/*
 * Translates reward event types between their enum value, stored name and wire name through one
 * constant table, and describes how the two record types map onto their isar collections. Going
 * outward, the table is indexed by enum value; coming inward, it is scanned for a matching text.
 * The TreatEvent schema saves its type through the same stored names, so a change to the table
 * also changes what existing records read back as. The schemas and the type list are built on
 * first use and then shared by reference.
 */
#include "shared/models/treat_event.h"

namespace tavirol {

namespace {

struct TreatTypeInfo {
    TreatEventType type;
    const char* name;
    const char* wire;
};

// Rows must stand in the enum's declaration order, because treatTypeInfo uses the enum value as
// the index: placementCompleted has value 2 and must stay the third row. A row inserted in a
// different place from its enumerator would shift the names of the types after it.
constexpr TreatTypeInfo kTreatTypes[] = {
    {TreatEventType::sessionFinished, "sessionFinished", "session_finished"},
    {TreatEventType::onboardingCompleted, "onboardingCompleted", "onboarding_completed"},
    {TreatEventType::placementCompleted, "placementCompleted", "placement_completed"},
    {TreatEventType::accountCreated, "accountCreated", "account_created"},
    {TreatEventType::reminderEnabled, "reminderEnabled", "reminder_enabled"},
    {TreatEventType::pastProgress, "pastProgress", "past_progress"},
    {TreatEventType::progress, "progress", "progress"},
};

// There is no range check, so the value must be a declared enumerator.
const TreatTypeInfo& treatTypeInfo(TreatEventType t) { return kTreatTypes[static_cast<std::size_t>(t)]; }

}  // namespace

namespace TreatEventTypes {

const std::vector<TreatEventType>& all() {
    // A local static is initialised once, even with concurrent first callers, so the returned
    // reference stays valid for later calls.
    static const std::vector<TreatEventType> list = [] {
        std::vector<TreatEventType> v;
        for (const auto& i : kTreatTypes) v.push_back(i.type);
        return v;
    }();
    return list;
}

QString name(TreatEventType t) { return QString::fromLatin1(treatTypeInfo(t).name); }
QString wire(TreatEventType t) { return QString::fromLatin1(treatTypeInfo(t).wire); }

// The match is exact and case-sensitive; for unknown text the caller chooses the fallback.
std::optional<TreatEventType> fromName(const QString& text) {
    for (const auto& i : kTreatTypes) {
        if (text == QLatin1String(i.name)) return i.type;
    }
    return std::nullopt;
}

// "session_finished" is found here while "sessionFinished" is not; "progress" is the one text that
// both lookups accept.
std::optional<TreatEventType> fromWire(const QString& text) {
    for (const auto& i : kTreatTypes) {
        if (text == QLatin1String(i.wire)) return i.type;
    }
    return std::nullopt;
}

bool isWelcome(TreatEventType t) {
    return t == TreatEventType::onboardingCompleted || t == TreatEventType::placementCompleted ||
           t == TreatEventType::accountCreated || t == TreatEventType::reminderEnabled;
}

bool isGift(TreatEventType t) { return isWelcome(t) || t == TreatEventType::pastProgress; }

}  // namespace TreatEventTypes

Json TreatEvent::data() const {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so takes the same path as valid text such as "[1]". The text is parsed again on each
    // call.
    const Json parsed = Json::parse(dataJson.toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

const isar::CollectionSchema<TreatEvent>& TreatEvent::isarSchema() {
    static const auto schema =
        isar::CollectionSchema<TreatEvent>("TreatEvent", &TreatEvent::id)
            .property("amount", &TreatEvent::amount)
            .property("attempts", &TreatEvent::attempts)
            .property("dataJson", &TreatEvent::dataJson, QStringLiteral("{}"))
            .property("eventId", &TreatEvent::eventId)
            .property("hasDailyBonus", &TreatEvent::hasDailyBonus)
            .property("localDate", &TreatEvent::localDate)
            .property("occurredAt", &TreatEvent::occurredAt)
            .property(
                "status",
                [](const TreatEvent& e) {
                    return e.status == TreatEventStatus::done ? QStringLiteral("done") : QStringLiteral("pending");
                },
                [](TreatEvent& e, std::optional<QString> v) {
                    // A missing or unknown status reads as pending, so such an event is not
                    // mistaken for a finished one.
                    e.status = v && *v == QLatin1String("done") ? TreatEventStatus::done : TreatEventStatus::pending;
                })
            .property("studyAmount", &TreatEvent::studyAmount)
            .property(
                "type", [](const TreatEvent& e) { return TreatEventTypes::name(e.type); },
                [](TreatEvent& e, std::optional<QString> v) {
                    // A missing value becomes an empty name, which matches no row, so it ends up
                    // as sessionFinished just like an unknown name.
                    e.type = TreatEventTypes::fromName(v.value_or(QString())).value_or(TreatEventType::sessionFinished);
                })
            .property("userId", &TreatEvent::userId)
            .index("userId_eventId", {{"userId"}, {"eventId"}});
    return schema;
}

const isar::CollectionSchema<TreatsSnapshot>& TreatsSnapshot::isarSchema() {
    static const auto schema = isar::CollectionSchema<TreatsSnapshot>("TreatsSnapshot", &TreatsSnapshot::id)
                                   .property("amountsJson", &TreatsSnapshot::amountsJson)
                                   .property("balance", &TreatsSnapshot::balance)
                                   .property("enabledSince", &TreatsSnapshot::enabledSince)
                                   .property("isServerEnabled", &TreatsSnapshot::isServerEnabled)
                                   .property("refreshedAt", &TreatsSnapshot::refreshedAt)
                                   .embedded("reportedLevelKeys", &TreatsSnapshot::reportedLevelKeys)
                                   .embedded("sentOnceTypes", &TreatsSnapshot::sentOnceTypes)
                                   .embedded("shownGiftTypes", &TreatsSnapshot::shownGiftTypes)
                                   .property("userId", &TreatsSnapshot::userId)
                                   .index("userId", {{"userId"}}, true, true);
    return schema;
}

}  // namespace tavirol
