// The user's progress on the word-lands map: matching terms to map words, region progress
// and the recommended next region.
#include "features/word_map/models/word_map_progress.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// The centre's y and both angles are left at the defaults of WordMapRegion, so regions built with
// the same x tie on distance from the centre.
WordMapRegion progressRegion(std::int64_t id, const QString& level, std::int64_t count, double x = 0) {
    WordMapRegion r;
    r.collectionId = id;
    r.level = level;
    r.wordCount = count;
    r.centerX = x;
    r.innerRadius = 100;
    r.outerRadius = 200;
    return r;
}

// The sense comes before the collection. Both are plain 64-bit integers, so swapped arguments
// would still compile.
WordMapWord progressWord(std::int64_t sense, std::int64_t collection, const QString& text, const QString& translation) {
    return {sense, collection, text, "noun", translation, 0, 0};
}

// The order of the level list is what ranks levels for nextStop: A1 is 0, A2 is 1, B1 is 2, and a
// level outside the list ranks as 3.
WordMapData progressMap(std::vector<WordMapRegion> regions, std::vector<WordMapWord> words) {
    return WordMapData("en-US", 1000, 0, {"A1", "A2", "B1"}, {}, std::move(regions), std::move(words), {});
}

TEST(WordMapProgressTest, MatchesTermsBySenseThenTextAndTranslationThenUniqueText) {
    // "bank" occurs under two senses in different regions, so its text alone cannot settle a
    // match, while cat, dog and sun each occur once.
    const WordMapData map = progressMap(
        {progressRegion(1, "A1", 10), progressRegion(2, "A1", 10)},
        {progressWord(11, 1, "bank", "banco"), progressWord(12, 2, "bank", "orilla"), progressWord(13, 1, "cat", "gato"),
         progressWord(14, 2, "dog", "perro"), progressWord(15, 2, "sun", "sol")});
    // The leading flag decides the state of a matched word: true gives readyToLearn, false gives
    // freshInMemory. Sense -4 belongs to no word, so that term falls through to its text and
    // reaches dog, which the last term then turns from freshInMemory to readyToLearn.
    const std::vector<WordMapTermSummary> terms = {
        {false, 15, "whatever", "x"},            // by sense
        {true, 0, "  BANK ", " Orilla "},         // sense 0: by text and translation only
        {false, std::nullopt, "bank", "money"},   // the text is shared and the translation unrelated
        {true, std::nullopt, "Cat", "unrelated"}, // a text that occurs once matches whatever the translation
        {false, -4, "dog", "hund"},
        {true, std::nullopt, "dog", "Hund"},      // later wins under the same key
    };
    const WordMapProgress p = WordMapProgress::compute(map, terms);
    const struct { std::int64_t sense; WordMapWordState state; } cases[] = {
        {11, WordMapWordState::notAdded},      {12, WordMapWordState::readyToLearn},
        {13, WordMapWordState::readyToLearn},  {14, WordMapWordState::readyToLearn},
        {15, WordMapWordState::freshInMemory},
    };
    for (const auto& c : cases) EXPECT_EQ(toString(p.stateOf(c.sense)), toString(c.state)) << c.sense;
    // stateOf answers notAdded for a word without an entry; unmatched words are not stored in the
    // table.
    EXPECT_FALSE(p.wordStates.contains(11));
    // The total is the region's declared word count, 10, not the two words placed in it here. Of
    // those two, only cat is matched.
    EXPECT_EQ(p.regions.value(1), (WordMapRegionProgress{1, 10}));
    // Orilla, dog and sun make three. The two terms that reach dog count as one known word.
    EXPECT_EQ(p.regions.value(2), (WordMapRegionProgress{3, 10}));
}

TEST(WordMapProgressTest, RegionStatusFollowsKnownAndTotal) {
    // With a total of 0 the fraction is 0 rather than a division by zero, and the status depends
    // on whether anything is known. More known words than the total, as in 25 of 20, still gives a
    // fraction of 1.
    const struct { std::int64_t known, total; WordMapRegionStatus status; double fraction; } cases[] = {
        {0, 0, WordMapRegionStatus::unexplored, 0},  {1, 0, WordMapRegionStatus::complete, 0},
        {0, 20, WordMapRegionStatus::unexplored, 0}, {3, 20, WordMapRegionStatus::exploring, 0.15},
        {20, 20, WordMapRegionStatus::complete, 1},  {25, 20, WordMapRegionStatus::complete, 1},
    };
    for (const auto& c : cases) {
        const WordMapRegionProgress p{c.known, c.total};
        EXPECT_EQ(toString(p.status()), toString(c.status)) << c.known << "/" << c.total;
        EXPECT_DOUBLE_EQ(p.fraction(), c.fraction);
    }
    EXPECT_EQ(toString(WordMapRegionStatus::exploring), "WordMapRegionStatus.exploring");
    EXPECT_EQ(toString(WordMapWordState::freshInMemory), "WordMapWordState.freshInMemory");
}

TEST(WordMapProgressTest, NextStopPrefersLowLevelsBegunRegionsLessFinishedAndNearerOnes) {
    // Each case: the regions with their known words, and the expected next stop.
    struct Case {
        const char* what;
        std::vector<WordMapRegion> regions;
        std::vector<std::pair<std::int64_t, int>> known;  // collection, known words
        std::optional<std::int64_t> expected;
    };
    // The expected winner stands second wherever a rule decides, so list order cannot produce it
    // by accident; the tie case alone expects the first. For C2 against B1 the ranks are 3 and 2,
    // so B1 wins. An empty region has 0 of 0 known, which is unexplored rather than complete, so
    // it stays a candidate.
    const Case cases[] = {
        {"lower level first", {progressRegion(1, "B1", 4), progressRegion(2, "A2", 4)}, {}, 2},
        {"unknown level counts as the list's length", {progressRegion(1, "C2", 4), progressRegion(2, "B1", 4)}, {}, 2},
        {"a begun region before an untouched one", {progressRegion(1, "A1", 4), progressRegion(2, "A1", 4)}, {{2, 1}}, 2},
        {"of two begun ones the nearer to done", {progressRegion(1, "A1", 4), progressRegion(2, "A1", 4)}, {{1, 1}, {2, 3}}, 2},
        {"nearer the centre", {progressRegion(1, "A1", 4, 900), progressRegion(2, "A1", 4, 100)}, {}, 2},
        {"equal scores: the earlier", {progressRegion(1, "A1", 4), progressRegion(2, "A1", 4)}, {}, 1},
        {"an empty region may be next", {progressRegion(1, "B1", 4), progressRegion(2, "A1", 0)}, {}, 2},
        {"complete regions are skipped", {progressRegion(1, "A1", 1), progressRegion(2, "B1", 4)}, {{1, 1}}, 2},
        {"all complete: none", {progressRegion(1, "A1", 1)}, {{1, 1}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<WordMapWord> words;
        std::vector<WordMapTermSummary> terms;
        // The counter runs on across collections to keep sense ids unique. For known words {1, 1}
        // and {2, 3}, region 1 gets sense 1 and region 2 gets senses 2 to 4.
        std::int64_t sense = 1;
        // A region without known words gets no words in the map at all; its total still comes from
        // its word count.
        for (const auto& [collection, count] : c.known)
            for (int i = 0; i < count; ++i, ++sense) {
                words.push_back(progressWord(sense, collection, QString("w%1").arg(sense), "t"));
                terms.push_back({false, sense, "", ""});
            }
        const WordMapData map = progressMap(c.regions, words);
        const auto stop = WordMapProgress::compute(map, terms).nextStop(map);
        ASSERT_EQ(stop.has_value(), c.expected.has_value());
        // The last case has no next stop, and an empty optional must not be dereferenced.
        if (stop) EXPECT_EQ(stop->collectionId, *c.expected);
    }
}

}  // namespace
}  // namespace tavirol
