/*
 * Builds one gift out of several treat events and derives its total and kind. fromEvents sorts and
 * reads the events once; total and kind then work on the stored fields alone.
 */
#include "shared/services/treats_service/treats_gift.h"

#include <algorithm>

namespace tavirol {

QString treatsGiftKindText(TreatsGiftKind kind) {
    switch (kind) {
    case TreatsGiftKind::welcome: return QStringLiteral("welcome");
    case TreatsGiftKind::pastProgress: return QStringLiteral("past_progress");
    case TreatsGiftKind::bonus: break;
    }
    return QStringLiteral("bonus");
}

std::int64_t TreatsGift::total() const {
    std::int64_t sum = 0;
    for (const auto& p : parts) sum += p.amount;
    return sum;
}

TreatsGiftKind TreatsGift::kind() const {
    // Past progress wins: a gift that also holds onboardingCompleted is still reported as past
    // progress.
    if (pastProgress) return TreatsGiftKind::pastProgress;
    if (std::find(eventTypes.begin(), eventTypes.end(), TreatEventType::onboardingCompleted) != eventTypes.end()) {
        return TreatsGiftKind::welcome;
    }
    return TreatsGiftKind::bonus;
}

TreatsGift TreatsGift::fromEvents(std::vector<TreatEvent> events) {
    const auto rank = [](TreatEventType t) {
        // The other types sort by their enum value, so reordering the enum reorders the gift's
        // lines.
        return t == TreatEventType::pastProgress ? -1 : static_cast<int>(t);
    };
    std::stable_sort(events.begin(), events.end(),
                     [&](const TreatEvent& a, const TreatEvent& b) { return rank(a.type) < rank(b.type); });
    TreatsGift gift;
    for (const auto& e : events) {
        gift.eventTypes.push_back(e.type);
        // An event without an amount gets no line but keeps its type, which openGift needs to mark
        // it as shown.
        if (e.amount > 0) gift.parts.push_back({e.amount, e.type});
        if (e.type == TreatEventType::pastProgress && !gift.pastProgress) {
            try {
                gift.pastProgress = PastProgress::fromData(e.data());
            } catch (const std::exception&) {
                // An empty value instead of none keeps kind() at pastProgress.
                gift.pastProgress = PastProgress{};
            }
        }
    }
    return gift;
}

}  // namespace tavirol
