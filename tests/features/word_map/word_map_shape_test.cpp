// The geometry of the word-lands map: the fixed hash, hues, margins, tiles, word placement,
// dust and hit-testing; the same map always gives the same shape.
#include "features/word_map/models/word_map_shape.h"
#include "word_map_fixtures.h"

#include <gtest/gtest.h>
#include <numbers>

namespace tavirol {
namespace {

constexpr double kShapeTestPi = std::numbers::pi;

TEST(WordMapShapeTest, HashIsTheFixedUnsigned32BitMix) {
    const struct { std::uint64_t seed; std::uint32_t hash; } cases[] = {
        {0, 0}, {1, 824515495u}, {2, 1722258072u}, {42, 4147366645u}, {123456789, 1952335732u},
        {4294967297ull, 824515495u},  // reduced modulo 2^32 first
    };
    for (const auto& c : cases) EXPECT_EQ(WordMapMath::hash(c.seed), c.hash) << c.seed;
    EXPECT_DOUBLE_EQ(WordMapMath::unitRandom(1), 824515495.0 / 4294967296.0);
    EXPECT_DOUBLE_EQ(WordMapMath::wrap(3 * kShapeTestPi), kShapeTestPi);
    EXPECT_NEAR(WordMapMath::wrap(-0.5), -0.5, 1e-12);
}

TEST(WordMapShapeTest, TwoBuildsOfOneMapAreIdentical) {
    const WordMapData map = WordMapData::fromJson(test::wordMapAnswer(40));
    const WordMapShape a = WordMapShape::of(map);
    const WordMapShape b = WordMapShape::of(map);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.tiles, b.tiles);
    EXPECT_EQ(a.dust, b.dust);
    EXPECT_EQ(a.landHues, b.landHues);
    EXPECT_EQ(a.wordRanks, b.wordRanks);
    EXPECT_EQ(a.dust.size(), 1600u);
    for (const auto& m : a.dust) {
        const double r = std::hypot(m.point.x(), m.point.y());
        EXPECT_GT(r, 1.05 * 1000 * 0.6);  // warped, so roughly beyond the rim
        EXPECT_GE(m.band, 0);
        EXPECT_LE(m.band, 3);
    }
}

TEST(WordMapShapeTest, HuesMarginsAndSpacingOfEachRegion) {
    const WordMapData map = WordMapData::fromJson(test::wordMapAnswer(3));
    const WordMapShape shape = WordMapShape::of(map);
    // Land middles −π/2 and π/2: the first is 205, the next half a turn further.
    ASSERT_EQ(shape.landHues.size(), 2u);
    EXPECT_DOUBLE_EQ(shape.landHues[0], 205);
    EXPECT_NEAR(shape.landHues[1], 25, 1e-9);
    EXPECT_FALSE(shape.hueOfList(1).has_value());  // the core never has a hue
    EXPECT_DOUBLE_EQ(*shape.hueOfList(2), 205);
    EXPECT_NEAR(*shape.hueOfList(5), 25, 1e-9);

    // (region, start, end, inner, outer)
    const struct { std::int64_t id; double start, end, inner, outer; } cases[] = {
        {2, 14, 5, 14, 5},  // at the land's start, touching the core
        {3, 5, 14, 5, 0},   // at the land's end, on the rim
        {4, 14, 5, 14, 5},
        {5, 5, 14, 5, 0},
    };
    for (const auto& c : cases) {
        const WordMapMargins m = WordMapShape::marginsOf(map, *map.regionById(c.id));
        EXPECT_EQ(m, (WordMapMargins{c.end, c.inner, c.outer, c.start})) << c.id;
    }
    WordMapRegion lost = *map.regionById(2);
    lost.land = "nowhere";
    EXPECT_EQ(WordMapShape::marginsOf(map, lost), (WordMapMargins{5, 14, 5, 5}));

    // Spacing √(area / words): the core π·200² over 3 words.
    EXPECT_NEAR(shape.spacing.value(1), std::sqrt(kShapeTestPi * 200 * 200 / 3), 1e-9);
    EXPECT_DOUBLE_EQ(shape.wordRanks.value(100), 0);
    EXPECT_DOUBLE_EQ(shape.wordRanks.value(101), 0.5);
    EXPECT_DOUBLE_EQ(shape.wordRanks.value(102), 1);
}

TEST(WordMapShapeTest, WordsStayInsideTheirTilesAndApart) {
    const WordMapData map = WordMapData::fromJson(test::wordMapAnswer(30));
    const WordMapShape shape = WordMapShape::of(map);
    ASSERT_EQ(shape.data.words().size(), map.words().size());
    for (const auto& w : shape.data.words()) {
        const auto region = shape.regionAt({w.x, w.y});
        ASSERT_TRUE(region.has_value()) << w.senseId;
        EXPECT_EQ(region->collectionId, w.collectionId) << w.senseId;
    }
    EXPECT_FALSE(shape.regionAt({5000, 5000}).has_value());
    EXPECT_EQ(shape.tiles.size(), 5);
}

TEST(WordMapShapeTest, CoincidentPointsArePushedApartAlongTheFirstIndexsAngle) {
    WordMapRegion core;
    core.startAngle = -kShapeTestPi;
    core.endAngle = kShapeTestPi;
    core.outerRadius = 500;
    std::vector<QPointF> points = {{10, 10}, {50, 50}, {50, 50}};
    WordMapShape::spread(points, core, {}, 20);
    // j = 1 and k = 2 coincide: moved along (cos 2.4, sin 2.4) by 7.5 each way, in one pass.
    const QPointF dir(std::cos(2.4), std::sin(2.4));
    EXPECT_NEAR(points[1].x(), 50 - 7.5 * dir.x(), 1e-9);
    EXPECT_NEAR(points[1].y(), 50 - 7.5 * dir.y(), 1e-9);
    EXPECT_NEAR(points[2].x(), 50 + 7.5 * dir.x(), 1e-9);
    EXPECT_NEAR(points[2].y(), 50 + 7.5 * dir.y(), 1e-9);
    EXPECT_EQ(points[0], QPointF(10, 10));
}

TEST(WordMapShapeTest, ThinSectorsLonelyWordsAndMapsWithoutLands) {
    const double pi = kShapeTestPi;
    Json j = test::wordMapAnswer(1);
    // A sector 4 units deep beyond the rim: no tile, but its word is placed and found by the nearest-word rule.
    j["regions"].push_back({{"collection_id", 9}, {"land", "people"}, {"start_angle", -pi / 2}, {"end_angle", 0.0},
                            {"inner_radius", 1000.0}, {"outer_radius", 1004.0}, {"word_count", 1}});
    j["words"].push_back({{"sense_id", 900}, {"collection_id", 9}, {"x", 700.0}, {"y", -700.0}});
    // A word whose collection has no region keeps its position, unwarped.
    j["words"].push_back({{"sense_id", 901}, {"collection_id", 77}, {"x", 123.0}, {"y", 456.0}});
    const WordMapData map = WordMapData::fromJson(j);
    const WordMapShape shape = WordMapShape::of(map);
    EXPECT_FALSE(shape.tiles.contains(9));
    const auto& placed = shape.data.words();
    const auto thin = std::find_if(placed.begin(), placed.end(), [](const WordMapWord& w) { return w.senseId == 900; });
    const auto lost = std::find_if(placed.begin(), placed.end(), [](const WordMapWord& w) { return w.senseId == 901; });
    ASSERT_NE(thin, placed.end());
    EXPECT_EQ(shape.regionAt({thin->x, thin->y})->collectionId, 9);
    EXPECT_EQ(QPointF(lost->x, lost->y), QPointF(123, 456));
    // One word: the spacing is √(area).
    EXPECT_NEAR(shape.spacing.value(2), std::sqrt(pi / 4 * (600 * 600 - 200 * 200)), 1e-9);

    j["lands"] = Json::array();
    const WordMapShape bare = WordMapShape::of(WordMapData::fromJson(j));
    for (const auto& m : bare.dust) ASSERT_EQ(m.hue, 205);
    EXPECT_FALSE(bare.hueOfList(2).has_value());
    EXPECT_EQ(WordMapShape::marginsOf(bare.data, *bare.data.regionById(2)).start, 5);
}

TEST(WordMapShapeTest, TheWarpLeavesTheCoreAndMovesTheRim) {
    const WordMapWarp warp{1000, 200};
    EXPECT_EQ(warp({0, 0}), QPointF(0, 0));
    const QPointF inCore = warp({100, 50});
    EXPECT_NEAR(inCore.x(), 100, 1e-9);
    EXPECT_NEAR(inCore.y(), 50, 1e-9);
    const QPointF rim = warp({1000, 0});
    EXPECT_GT(std::abs(std::hypot(rim.x(), rim.y()) - 1000), 1);
}

}  // namespace
}  // namespace tavirol
