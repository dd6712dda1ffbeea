#pragma once
// The stored records of the treats engine: one TreatEvent per reward event of a user,
// pending until the backend accepts it, and one TreatsSnapshot per user with the backend's
// balance and the engine's bookkeeping. Collections "TreatEvent" and "TreatsSnapshot".
#include "api/api_json.h"
#include "base/time/instant.h"
#include "services/isar/isar.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// In declaration order (gifts sort by it).
enum class TreatEventType {
    sessionFinished,
    onboardingCompleted,
    placementCompleted,
    accountCreated,
    reminderEnabled,
    pastProgress,
    progress,
};

namespace TreatEventTypes {
const std::vector<TreatEventType>& all();
QString name(TreatEventType t);                         // stored form: "sessionFinished"
QString wire(TreatEventType t);                         // wire form: "session_finished"
std::optional<TreatEventType> fromName(const QString& name);
std::optional<TreatEventType> fromWire(const QString& wire);
bool isWelcome(TreatEventType t);
bool isGift(TreatEventType t);  // welcome types and past progress
}  // namespace TreatEventTypes

enum class TreatEventStatus { pending, done };

struct TreatEvent {
    isar::Id id = isar::kAutoIncrement;
    QString userId;
    QString eventId;
    TreatEventType type = TreatEventType::sessionFinished;
    Instant occurredAt;
    QString localDate;
    QString dataJson = QStringLiteral("{}");
    TreatEventStatus status = TreatEventStatus::pending;
    std::int64_t attempts = 0;
    std::int64_t amount = 0;
    std::int64_t studyAmount = 0;
    bool hasDailyBonus = false;

    // The decoded data; anything but a JSON object gives an empty object.
    Json data() const;
    bool isPending() const { return status == TreatEventStatus::pending; }

    bool operator==(const TreatEvent&) const = default;
    static const isar::CollectionSchema<TreatEvent>& isarSchema();
};

struct TreatsSnapshot {
    isar::Id id = isar::kAutoIncrement;
    QString userId;
    std::int64_t balance = 0;
    bool isServerEnabled = false;
    QString amountsJson;
    std::optional<Instant> refreshedAt;
    std::optional<Instant> enabledSince;
    std::vector<QString> sentOnceTypes;
    std::vector<QString> shownGiftTypes;
    std::vector<QString> reportedLevelKeys;

    bool operator==(const TreatsSnapshot&) const = default;
    static const isar::CollectionSchema<TreatsSnapshot>& isarSchema();
};

}  // namespace tavirol
