/*
 * Decides from the current index, the drag state and the edges of three items whether a player
 * screen scrolls, where nullopt means stay put. Both functions keep no state, and the order of
 * their checks matters because the first match wins.
 */
#include "features/audio_player/audio_player_scroll.h"

namespace tavirol {

namespace {
bool scrollItemFullyVisible(const std::optional<ItemEdges>& e) { return e && e->fullyVisible(); }
}  // namespace

std::optional<ScrollDecision> listScrollDecision(int index, bool dragging, std::optional<ItemEdges> first,
                                                 std::optional<ItemEdges> current, std::optional<ItemEdges> last) {
    if (index < 0) return std::nullopt;
    if (index == 0 && (!scrollItemFullyVisible(first) || dragging)) return ScrollDecision{0, 0.0, 300};
    // With index 4, current at 0.6 to 0.8 and last at 1.1 to 1.3, this passes and item 4 aligns at
    // 0.3. A drag skips the check.
    if (!dragging && (!scrollItemFullyVisible(current) || scrollItemFullyVisible(last))) return std::nullopt;
    if (index >= 3) return ScrollDecision{index, 0.3, 300};
    if (index == 2) return ScrollDecision{index, 0.2, 300};
    return std::nullopt;
}

std::optional<ScrollDecision> storyScrollDecision(int index, bool dragging, std::optional<ItemEdges> first,
                                                  std::optional<ItemEdges> current, std::optional<ItemEdges> last) {
    if (index < 0) return std::nullopt;
    if (index == 0 && (!scrollItemFullyVisible(first) || dragging)) return ScrollDecision{0, 0.05, 300};
    // No lower bound on leading, so a tall last paragraph from -0.4 to 0.9 still counts.
    const bool lastInView = last && last->trailing <= 1 && last->leading <= 0.8;
    const bool belowMiddle = current && current->trailing > 0.5;
    if (!lastInView && (scrollItemFullyVisible(current) || dragging) && belowMiddle) return ScrollDecision{index, 0.2, 2000};
    return std::nullopt;
}

}  // namespace tavirol
