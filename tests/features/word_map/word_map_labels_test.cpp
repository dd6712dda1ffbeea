// Labels, tap rules, camera flights, search and the glow of the word-lands map.
#include "features/word_map/models/word_map_paint_cache.h"
#include "features/word_map/models/word_map_view_rules.h"
#include "word_map_fixtures.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Every character 0.6 of the size wide: plans that do not depend on the fonts installed.
class FixedWidthMeasure final : public WordMapTextMeasure {
public:
    // Four characters at size 10 without spacing measure 24 × 11. The unnamed third argument has
    // no effect here.
    QSizeF measure(const QString& text, double size, int, double spacing) override {
        return {static_cast<double>(text.size()) * (0.6 * size + spacing), size * 1.1};
    }
};

class WordMapLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shape = WordMapShape::of(WordMapData::fromJson(test::wordMapAnswer(3)));
        // The user has sense 105 (region 2) due and 106 (region 3) fresh.
        progress = WordMapProgress::compute(shape.data, {{true, 105, "", ""}, {false, 106, "", ""}});
        palette = WordMapPalette::ofTheme();
    }
    // The frame holds pointers to the fixture's members, so a test that replaces shape or progress
    // changes what an existing frame plans, and a frame is good only while the fixture lives.
    WordMapLabelFrame frameAt(double s, QSizeF size = {400, 800}) {
        WordMapLabelFrame f;
        f.shape = &shape;
        f.progress = &progress;
        f.palette = palette;
        f.scale = s;
        f.size = size;
        f.T = WordMapViewRules::focusOf(size);
        f.measure = &measure;
        return f;
    }
    static int count(const WordMapLabelPlan& plan, WordMapLabel::Kind kind) {
        return static_cast<int>(std::count_if(plan.labels.begin(), plan.labels.end(),
                                              [&](const WordMapLabel& l) { return l.kind == kind; }));
    }
    WordMapShape shape;
    WordMapProgress progress;
    WordMapPalette palette;
    FixedWidthMeasure measure;
};

TEST_F(WordMapLabelsTest, WhichPlannersRunAtEachScale) {
    using K = WordMapLabel::Kind;
    // (scale, level labels?, land labels, region labels?, word labels?)
    const struct { double s; bool levels; int lands; bool regions; bool words; } cases[] = {
        {0.3, true, 2, false, false},  {0.5, true, 2, true, false}, {0.9, true, 0, true, true},
        {1.2, true, 0, true, true},    {1.3, false, 0, true, true}, {2.4, false, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        const WordMapLabelPlan plan = WordMapLabels::plan(frameAt(c.s, {2400, 2400}));
        EXPECT_EQ(count(plan, K::level) > 0, c.levels);
        // Lands are counted exactly, as the fixture has two; for the other kinds presence is
        // enough.
        EXPECT_EQ(count(plan, K::land), c.lands);
        EXPECT_EQ(count(plan, K::region) > 0, c.regions);
        EXPECT_EQ(count(plan, K::word) > 0, c.words);
    }
    // At 0.5 the lands fade at 0.4 and regions show fully.
    const WordMapLabelPlan half = WordMapLabels::plan(frameAt(0.5, {2400, 2400}));
    for (const auto& l : half.labels) {
        if (l.kind == K::land) EXPECT_DOUBLE_EQ(l.opacity, 0.4);
        if (l.kind == K::region) EXPECT_DOUBLE_EQ(l.opacity, 1);
    }
}

TEST_F(WordMapLabelsTest, WordLabelsByClassAndScale) {
    auto senses = [](const WordMapLabelPlan& plan) {
        QSet<std::int64_t> out;
        for (const auto& l : plan.labels)
            if (l.kind == WordMapLabel::Kind::word) out.insert(l.senseId);
        return out;
    };
    // At 0.9: the user's words only; with 103 selected also its linked word 104.
    WordMapLabelFrame f = frameAt(0.9, {2400, 2400});
    EXPECT_EQ(senses(WordMapLabels::plan(f)), (QSet<std::int64_t>{105, 106}));
    f.selectedWord = 103;
    EXPECT_EQ(senses(WordMapLabels::plan(f)), (QSet<std::int64_t>{103, 104, 105, 106}));
    // From 1.5 every word may get one (where another label leaves room).
    EXPECT_GT(senses(WordMapLabels::plan(frameAt(1.5, {4000, 4000}))).size(), 10);
    // At 1.4 the count is back to the two words of the user, 105 and 106, which puts the border
    // between 1.4 and 1.5.
    EXPECT_EQ(senses(WordMapLabels::plan(frameAt(1.4, {4000, 4000}))).size(), 2);

    // Looks: selected (ink pill, 17), user's due word (accent), fresh (green), others (outlined).
    f = frameAt(1.6, {4000, 4000});
    // 101 is a core word that is neither due nor fresh and has no link, so its look comes from the
    // selection alone.
    f.selectedWord = 101;
    const WordMapLabelPlan plan = WordMapLabels::plan(f);
    // The checks apply to labels that were planned; a word that found no room is passed over
    // without failing.
    for (const auto& l : plan.labels) {
        if (l.kind != WordMapLabel::Kind::word) continue;
        if (l.senseId == 101) {
            EXPECT_EQ(l.size, 17);
            EXPECT_EQ(l.fill, palette.ink);
        } else if (l.senseId == 105) {
            EXPECT_EQ(l.fill, palette.accent);
            EXPECT_EQ(l.size, 14.5);  // 13 + 1.8 × 0.7 = 14.26, to the nearest half
        } else if (l.senseId == 106) {
            EXPECT_EQ(l.fill, palette.fresh);
        } else {
            EXPECT_TRUE(l.stroke.has_value());
            EXPECT_GE(l.size, 10.5);
            EXPECT_LE(l.size, 12.5);
        }
    }
    EXPECT_TRUE(plan.covered.contains(101));
}

TEST_F(WordMapLabelsTest, LabelsNeverOverlapExceptTheSelectedWordAndStopAt380) {
    // 60 words per region crowded in a small view.
    shape = WordMapShape::of(WordMapData::fromJson(test::wordMapAnswer(200)));
    // Computed again because progress is derived from shape.data; with an empty list no word
    // belongs to the user.
    progress = WordMapProgress::compute(shape.data, {});
    WordMapLabelFrame f = frameAt(1.5, {3000, 3000});
    WordMapLabelPlan plan = WordMapLabels::plan(f);
    std::vector<QRectF> rects;
    for (const auto& l : plan.labels) rects.push_back(l.rect);
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t k = i + 1; k < rects.size(); ++k)
            ASSERT_FALSE(WordMapOccupied::overlaps(rects[i], rects[k])) << i << " " << k;
    EXPECT_EQ(count(plan, WordMapLabel::Kind::word), WordMapLabels::kMaxWordLabels);

    // The grid and the plain scan plan the same frame.
    f.plainScan = true;
    const WordMapLabelPlan plain = WordMapLabels::plan(f);
    ASSERT_EQ(plain.labels.size(), plan.labels.size());
    for (std::size_t i = 0; i < plan.labels.size(); ++i) EXPECT_EQ(plain.labels[i].rect, plan.labels[i].rect);

    // The selected word is centred on its dot even where another label lies.
    const auto& taken = plan.labels.back();
    f.plainScan = false;
    f.selectedWord = taken.senseId;
    const WordMapLabelPlan selected = WordMapLabels::plan(f);
    const auto it = std::find_if(selected.labels.begin(), selected.labels.end(), [&](const WordMapLabel& l) {
        return l.kind == WordMapLabel::Kind::word && l.senseId == taken.senseId;
    });
    ASSERT_NE(it, selected.labels.end());
    EXPECT_EQ(it->size, 17);
}

TEST_F(WordMapLabelsTest, FreeSpotsFadeStepsTextsAndHits) {
    WordMapOccupied occupied;
    occupied.add({0, 0, 10, 10});
    // Touching is free; overlapping is not; far placement tries below, above, right, left.
    EXPECT_EQ(WordMapLabels::freeSpot({15, 5}, {10, 10}, occupied, false, 0), QRectF(10, 0, 10, 10));
    EXPECT_FALSE(WordMapLabels::freeSpot({12, 5}, {10, 10}, occupied, false, 0).has_value());
    // Far placement starts below the point: the top edge lies 8 under y = 5, at 13.
    EXPECT_EQ(WordMapLabels::freeSpot({5, 5}, {10, 10}, occupied, true, 0), QRectF(0, 13, 10, 10));
    // The same spot as the first, refused because a last argument of 1 asks for a gap and touching
    // leaves none.
    EXPECT_FALSE(WordMapLabels::freeSpot({15, 5}, {10, 10}, occupied, false, 1).has_value());

    // Values go to the nearest tenth within 0 … 1: 0.417 gives 0.4, 0.05 goes up to 0.1, and −1
    // and 3 stop at the ends.
    const struct { double v, step; } fades[] = {{-1, 0}, {0.04, 0}, {0.05, 0.1}, {0.417, 0.4}, {0.96, 1}, {3, 1}};
    for (const auto& c : fades) EXPECT_DOUBLE_EQ(wordMapFadeStep(c.v), c.step) << c.v;

    // The count shows while a region is partly known; nothing known leaves the bare name, and 20
    // of 20 gives a tick.
    const struct { std::int64_t known, total; const char* text; } texts[] = {
        {3, 20, "Work 3/20"}, {0, 20, "Work"}, {20, 20, "Work ✓"}};
    for (const auto& c : texts)
        EXPECT_EQ(WordMapLabels::regionLabelText("Work", {c.known, c.total}), QString::fromUtf8(c.text));

    // Later rectangles win; left and top edges count, right and bottom do not.
    const std::vector<std::pair<QRectF, std::int64_t>> hits = {{{0, 0, 20, 20}, 1}, {{10, 10, 20, 20}, 2}};
    const struct { QPointF p; std::optional<std::int64_t> sense; } taps[] = {
        {{5, 5}, 1}, {{15, 15}, 2}, {{10, 10}, 2}, {{20, 5}, std::nullopt}, {{30, 30}, std::nullopt}, {{0, 0}, 1}};
    for (const auto& c : taps) EXPECT_EQ(WordMapLabels::wordLabelAt(hits, c.p), c.sense);

    // Only the core's name: no ring gets a label.
    Json j = test::wordMapAnswer(3);
    j["levels"] = {"Core"};
    shape = WordMapShape::of(WordMapData::fromJson(j));
    EXPECT_EQ(count(WordMapLabels::plan(frameAt(0.5, {2400, 2400})), WordMapLabel::Kind::level), 0);
    EXPECT_DOUBLE_EQ(WordMapLabels::logoWidth(shape.data, 1), 60);
    // The width is held between 40 and 100: scale 1 gives 60, while 0.1 and 5 run into the two
    // ends.
    EXPECT_DOUBLE_EQ(WordMapLabels::logoWidth(shape.data, 0.1), 40);
    EXPECT_DOUBLE_EQ(WordMapLabels::logoWidth(shape.data, 5), 100);
}

TEST_F(WordMapLabelsTest, TapsOpenTheLogoWordsOrRegions) {
    using Kind = WordMapViewRules::Tap::Kind;
    const QSizeF size(400, 800);
    // Where the map's own (0, 0) lies in the scene. Taps are passed as scene points, so the origin
    // is added to each map point.
    const QPointF origin(1200, 1200);
    // An unknown id gives (0, 0), the middle of the map, and a tap near there opens the logo.
    auto wordPoint = [&](std::int64_t sense) {
        for (const auto& w : shape.data.words())
            if (w.senseId == sense) return QPointF(w.x, w.y);
        return QPointF();
    };
    const QPointF regionCentre(shape.data.regionById(4)->centerX, shape.data.regionById(4)->centerY);
    // (scale, map point of the tap, what opens, sense or region, fly)
    const struct { const char* what; double s; QPointF p; Kind kind; std::int64_t id; bool fly; } cases[] = {
        {"logo", 1, {1, 1}, Kind::logo, 0, false},
        {"region at 0.5 flies", 0.5, regionCentre, Kind::region, 4, true},
        {"region at 1 opens at once", 1, regionCentre, Kind::region, 4, false},
        {"the user's word within 22 px at 1", 1, wordPoint(105) + QPointF(15, 0), Kind::word, 105, false},
        {"a not-added word at 1 is the region", 1.0, wordPoint(107), Kind::region, 3, false},
        {"a not-added word from 1.5", 1.5, wordPoint(107) + QPointF(10, 0), Kind::word, 107, false},
        {"empty map", 1, {3000, 3000}, Kind::clear, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WordMapCamera camera = WordMapViewRules::cameraFor({0, 0}, size, c.s, origin);
        // The label list is empty, so dots and regions decide. Word 107 stands on the centre of
        // region 3, yet at scale 1 the region wins because the word is not one of the user's.
        const auto tap = WordMapViewRules::tapAt(shape, progress, camera, origin + c.p, origin, {});
        EXPECT_EQ(tap.kind, c.kind);
        if (c.kind == Kind::word) EXPECT_EQ(tap.senseId, c.id);
        if (c.kind == Kind::region) {
            EXPECT_EQ(tap.region->collectionId, c.id);
            EXPECT_EQ(tap.fly, c.fly);
        }
    }
    // A word label takes the tap where it lies, even far from its dot.
    const WordMapCamera camera = WordMapViewRules::cameraFor({0, 0}, size, 1, origin);
    const QPointF scene = origin + regionCentre;
    // Label rectangles are in screen coordinates while the tap is a scene point. At scale 1 the
    // sum is enough; at another scale the scene point has to be multiplied by it first.
    const QPointF screen = camera.translation + scene;
    const auto tap = WordMapViewRules::tapAt(shape, progress, camera, scene, origin,
                                             {{QRectF(screen - QPointF(5, 5), QSizeF(10, 10)), 102}});
    // 102 is a core word, while the point is the centre of region 4, so this answer can come from
    // the label alone.
    EXPECT_EQ(tap.kind, Kind::word);
    EXPECT_EQ(tap.senseId, 102);
}

TEST_F(WordMapLabelsTest, FlightsAndTheStartingCamera) {
    const QSizeF size(400, 1000);
    const QPointF origin(1200, 1200);
    const WordMapCamera c = WordMapViewRules::cameraFor({100, -50}, size, 2, origin);
    // The focus of a 400 × 1000 view is (200, 360), above the middle. The scene point (1300, 1150)
    // doubles to (2600, 2300), so the translation is (−2400, −1940).
    EXPECT_EQ(c.translation + 2 * (origin + QPointF(100, -50)), QPointF(200, 360));
    EXPECT_EQ(WordMapViewRules::mapPointAtFocus(c, size, origin), QPointF(100, -50));
    // 2200 is a little more than the map's diameter of 2000; with the 400 of the narrower side the
    // scale comes to about 0.155.
    EXPECT_DOUBLE_EQ(WordMapViewRules::startScale(size, 1000), 400 / 2200.0 * 0.85);
    // The same formula would give about 0.004 here, so the lower limit of 0.1 holds.
    EXPECT_DOUBLE_EQ(WordMapViewRules::startScale({10, 10}, 1000), 0.1);
    const WordMapCamera mid = WordMapViewRules::flightAt({0, 0}, 0.5, {200, 0}, 2, 0.5, size, origin);
    // Scale runs by equal factors: halfway from 0.5 to 2 is √(0.5 × 2) = 1, where a plain average
    // would give 1.25.
    EXPECT_NEAR(mid.scale, 1, 1e-12);  // constant speed of zoom
    EXPECT_NEAR(WordMapViewRules::mapPointAtFocus(mid, size, origin).x(), 100, 1e-9);
    EXPECT_DOUBLE_EQ(WordMapViewRules::flightAt({0, 0}, 1, {0, 0}, 50, 1, size, origin).scale, 6);
    EXPECT_DOUBLE_EQ(WordMapViewRules::easeInOutCubic(0.5), 0.5);
    EXPECT_DOUBLE_EQ(WordMapViewRules::easeInOutQuint(1), 1);
}

TEST(WordMapSearchTest, ExactThenContainedIgnoringCaseAndBlanks) {
    const std::vector<WordMapWord> words = {{1, 1, "catalog", "noun", "catálogo", 0, 0},
                                            {2, 1, "cat", "noun", "gato", 0, 0},
                                            {3, 1, "Haus", "noun", "house", 0, 0}};
    // The exact "cat" at index 1 beats "catalog" at index 0, so an exact match later in the list
    // goes before a contained one. Translations count as well, as HOUSE and gat show, and a blank
    // query finds nothing instead of being contained in everything.
    const struct { const char* query; std::optional<std::size_t> index; bool exact; } cases[] = {
        {"cat", 1, true},      {"catalog", 0, true}, {"cata", 0, false}, {" CAT ", 1, true},
        {"haus", 2, true},     {"HOUSE", 2, true},   {"gat", 1, false},  {"dog", std::nullopt, false},
        {"   ", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto hit = findWordMapWord(words, c.query);
        ASSERT_EQ(hit.has_value(), c.index.has_value());
        if (hit) {
            EXPECT_EQ(hit->index, *c.index);
            EXPECT_EQ(hit->exact, c.exact);
        }
    }
}

TEST_F(WordMapLabelsTest, TheGlowIsDrawnOncePerShapeProgressAndPalette) {
    auto sharedShape = std::make_shared<const WordMapShape>(shape);
    auto sharedProgress = std::make_shared<const WordMapProgress>(progress);
    WordMapPaintCache cache;
    const QImage& glow = cache.glowImage(sharedShape, sharedProgress, palette);
    EXPECT_EQ(glow.size(), QSize(640, 640));
    // 640 pixels span 3400 map units, so the rim at 1000 lies 188 pixels above the centre, at y =
    // 132.
    EXPECT_GT(qAlpha(glow.pixel(320, 320 - int(1000 * 640 / 3400.0))), 0);  // at the rim
    EXPECT_EQ(qAlpha(glow.pixel(320, 320)), 0);                             // not in the middle
    (void)cache.glowImage(sharedShape, sharedProgress, palette);
    EXPECT_EQ(cache.glowDraws(), 1);
    (void)cache.glowImage(sharedShape, std::make_shared<const WordMapProgress>(progress), palette);
    // The new progress has equal content but another address, and the glow is drawn again: the
    // cache goes by the object, not by its values.
    EXPECT_EQ(cache.glowDraws(), 2);

    // A blur keeps the total of a lone dot and spreads it.
    QImage dot(21, 21, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before the dot is set.
    dot.fill(Qt::transparent);
    dot.setPixel(10, 10, qRgba(255, 255, 255, 255));
    const QImage blurred = wordMapGaussianBlur(dot, 2);
    EXPECT_LT(qAlpha(blurred.pixel(10, 10)), 255);
    EXPECT_GT(qAlpha(blurred.pixel(12, 10)), 0);
    // Two pixels to the right and two pixels up must match, which shows an equal spread along both
    // axes.
    EXPECT_EQ(qAlpha(blurred.pixel(12, 10)), qAlpha(blurred.pixel(10, 8)));
}

TEST_F(WordMapLabelsTest, TileColoursFollowProgressAndDistance) {
    const WordMapPalette p = palette;
    const QColor unexplored = p.tileFill(205, WordMapRegionStatus::unexplored, 0);
    const QColor complete = p.tileFill(205, WordMapRegionStatus::complete, 0);
    const QColor outer = p.tileFill(205, WordMapRegionStatus::complete, 1);
    // Sums the differences of the three channels from the background, so a smaller value means a
    // fainter tile, whether the background is light or dark.
    auto distance = [&](const QColor& c) {
        return std::abs(c.redF() - p.background.redF()) + std::abs(c.greenF() - p.background.greenF()) +
               std::abs(c.blueF() - p.background.blueF());
    };
    EXPECT_LT(distance(unexplored), distance(complete));
    EXPECT_LT(distance(outer), distance(complete));
    EXPECT_TRUE(p.tileFill(std::nullopt, WordMapRegionStatus::exploring, 0).isValid());
}

}  // namespace
}  // namespace tavirol
