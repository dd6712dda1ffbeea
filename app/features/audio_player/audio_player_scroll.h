#pragma once
// Where the player screens scroll as the playback moves. Positions are fractions of the
// viewport (0 its top edge, 1 its bottom); an item is fully visible when its leading edge
// is at least 0 and its trailing edge at most 1.
//
// List (each time the current item changes): item 0 aligns at 0 when the first item is not
// fully visible or the user drags the slider; otherwise, without dragging, nothing moves
// while the current item is out of view or the last item is fully visible; else the
// current item aligns at 0.2 (index 2) or 0.3 (index 3 on), in 300 ms. Index 1 never moves.
//
// Story (each time the spoken sentence changes): paragraph 0 aligns at 0.05 in 300 ms when
// the first is not fully visible or the user drags; else the current one aligns at 0.2 in
// 2000 ms when the last paragraph is not in view (trailing ≤ 1 and leading ≤ 0.8), the
// current one is fully visible (or the user drags) and reaches below the middle.
#include <optional>

namespace tavirol {

struct ItemEdges {
    double leading = 0;
    double trailing = 0;
    bool fullyVisible() const { return leading >= 0 && trailing <= 1; }
};

struct ScrollDecision {
    int index = 0;
    double alignment = 0;
    int durationMs = 300;
    bool operator==(const ScrollDecision&) const = default;
};

// `first`, `current`, `last`: the edges of those items when laid out, none otherwise.
std::optional<ScrollDecision> listScrollDecision(int index, bool dragging, std::optional<ItemEdges> first,
                                                 std::optional<ItemEdges> current, std::optional<ItemEdges> last);
std::optional<ScrollDecision> storyScrollDecision(int index, bool dragging, std::optional<ItemEdges> first,
                                                  std::optional<ItemEdges> current, std::optional<ItemEdges> last);

}  // namespace tavirol
