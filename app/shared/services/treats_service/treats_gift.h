#pragma once
// TreatsGift: the welcome and past-progress events handed over together, with their kind,
// their lines and their total.
#include "shared/models/treat_event.h"
#include "shared/services/treats_rules/treats_rules.h"

#include <optional>
#include <vector>

namespace tavirol {

enum class TreatsGiftKind { welcome, pastProgress, bonus };
// The text analytics gets when such a gift is opened: "welcome", "past_progress", "bonus".
QString treatsGiftKindText(TreatsGiftKind kind);

struct TreatsGiftPart {
    std::int64_t amount = 0;
    TreatEventType type = TreatEventType::sessionFinished;
    bool operator==(const TreatsGiftPart&) const = default;
};

struct TreatsGift {
    std::vector<TreatEventType> eventTypes;  // one per event, past progress first, then by type
    std::vector<TreatsGiftPart> parts;       // the events with an amount above 0, same order
    std::optional<PastProgress> pastProgress;

    std::int64_t total() const;
    TreatsGiftKind kind() const;
    // Unreadable past-progress data counts as no progress (the gift is still built).
    static TreatsGift fromEvents(std::vector<TreatEvent> events);
    bool operator==(const TreatsGift&) const = default;
};

}  // namespace tavirol
