/*
 * Checks two functions that decide whether a list or a story scrolls when the current item
 * changes, using numbers only and no window. Each table row gives the current index, whether the
 * user is dragging, and the edges of the first, current and last items, and expects either no
 * scroll or a target index with its alignment and duration. Edges are fractions of the visible
 * height, 0 at the top and 1 at the bottom, and an item without edges is passed as nullopt.
 */
#include "features/audio_player/audio_player_scroll.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Wholly in view; the two below each cross one border of the view, which already counts as out of
// view.
constexpr ItemEdges kIn{0.1, 0.3};
constexpr ItemEdges kBelow{0.9, 1.2};
constexpr ItemEdges kAbove{-0.2, 0.1};

TEST(AudioPlayerScrollTest, TheListFollowsFromTheThirdItemUntilTheLastIsInView) {
    struct Case {
        const char* what;
        int index;
        bool dragging;
        std::optional<ItemEdges> first, current, last;
        std::optional<ScrollDecision> expected;
    };
    // Dragging lifts the two stops, a current item out of view and a last item in view, but never
    // moves the second item. An index of -1 gives no scroll.
    const std::vector<Case> cases{
        {"first item scrolled away", 0, false, kAbove, kAbove, kBelow, ScrollDecision{0, 0.0, 300}},
        {"first item in view", 0, false, kIn, kIn, kBelow, std::nullopt},
        {"first item while dragging", 0, true, kIn, kIn, kBelow, ScrollDecision{0, 0.0, 300}},
        {"second item never moves", 1, false, kIn, kIn, kBelow, std::nullopt},
        {"second item, dragging", 1, true, kIn, kIn, kBelow, std::nullopt},
        {"third item", 2, false, kIn, kIn, kBelow, ScrollDecision{2, 0.2, 300}},
        {"fourth item", 3, false, kAbove, kIn, std::nullopt, ScrollDecision{3, 0.3, 300}},
        {"current item out of view", 4, false, kAbove, kBelow, std::nullopt, std::nullopt},
        {"current item out of view, dragging", 4, true, kAbove, std::nullopt, std::nullopt, ScrollDecision{4, 0.3, 300}},
        {"last item fully visible", 5, false, kAbove, kIn, ItemEdges{0.7, 0.9}, std::nullopt},
        {"last item fully visible, dragging", 5, true, kAbove, kIn, ItemEdges{0.7, 0.9}, ScrollDecision{5, 0.3, 300}},
        {"no current item", -1, false, kIn, std::nullopt, kIn, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listScrollDecision(c.index, c.dragging, c.first, c.current, c.last), c.expected) << c.what;
}

TEST(AudioPlayerScrollTest, TheStoryMovesSlowlyUntilTheLastParagraphIsInView) {
    struct Case {
        const char* what;
        int index;
        bool dragging;
        std::optional<ItemEdges> first, current, last;
        std::optional<ScrollDecision> expected;
    };
    // The current paragraph must end below 0.5: 0.7 scrolls, 0.4 does not. A last paragraph
    // starting at 0.75 stops the scrolling, one starting at 0.85 does not, although it ends in
    // view at 0.98.
    const std::vector<Case> cases{
        {"first paragraph scrolled away", 0, false, kAbove, kAbove, kBelow, ScrollDecision{0, 0.05, 300}},
        {"current reaches below the middle", 2, false, kAbove, ItemEdges{0.4, 0.7}, kBelow, ScrollDecision{2, 0.2, 2000}},
        {"current above the middle", 2, false, kAbove, ItemEdges{0.1, 0.4}, kBelow, std::nullopt},
        {"last paragraph in view", 2, false, kAbove, ItemEdges{0.4, 0.7}, ItemEdges{0.75, 0.95}, std::nullopt},
        {"last paragraph starts below 0.8", 2, false, kAbove, ItemEdges{0.4, 0.7}, ItemEdges{0.85, 0.98}, ScrollDecision{2, 0.2, 2000}},
        {"current not fully visible", 2, false, kAbove, ItemEdges{0.6, 1.3}, std::nullopt, std::nullopt},
        {"current not fully visible, dragging", 2, true, kAbove, ItemEdges{0.6, 1.3}, std::nullopt, ScrollDecision{2, 0.2, 2000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storyScrollDecision(c.index, c.dragging, c.first, c.current, c.last), c.expected) << c.what;
}

}  // namespace
}  // namespace tavirol
