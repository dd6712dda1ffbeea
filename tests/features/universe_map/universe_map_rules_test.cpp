// The universe map's quadtree and rules: where entities go, which releases are taps, what
// a tap hits or zooms, the opening and search flights, the search, and the painter's sizes.
#include "features/universe_map/models/universe_map_rules.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavirol {
namespace {

using namespace UniverseMapRules;

struct Point : MapEntity {
    int id = 0;
};

Point at(double x, double y, int id = 0) {
    Point p;
    p.x = x;
    p.y = y;
    p.id = id;
    return p;
}

// The level of the node that holds the entity, or −1.
template <class T>
int levelHolding(const Quadtree<T>& node, int id) {
    for (const T& e : node.objects())
        if (e.id == id) return node.level();
    if (!node.hasChildren()) return -1;
    for (int i = 0; i < 4; ++i)
        if (int l = levelHolding(*node.node(i), id); l >= 0) return l;
    return -1;
}

UniverseMapTerm word(double x, double y, std::optional<QString> text = std::nullopt, const char* key = "k") {
    UniverseMapTerm w;
    w.x = x;
    w.y = y;
    w.text = std::move(text);
    w.dictionaryKey = QString::fromUtf8(key);
    return w;
}

TEST(QuadtreeTest, QuadrantsAreStrict) {
    const Quadtree<Point> root(0, QRectF(QPointF(-5000, -5000), QPointF(5000, 5000)));
    struct Case {
        QRectF r;
        int index;
    };
    const Case cases[] = {
        {QRectF(10, -20, 5, 5), 0},    // top right
        {QRectF(-20, -20, 5, 5), 1},   // top left
        {QRectF(-20, 10, 5, 5), 2},    // bottom left
        {QRectF(10, 10, 5, 5), 3},     // bottom right
        {QRectF(0, 10, 5, 5), -1},     // touches the vertical middle
        {QRectF(10, -5, 5, 5), -1},    // touches the horizontal middle
        {QRectF(-5, -5, 10, 10), -1},  // crosses both
    };
    for (const Case& c : cases) EXPECT_EQ(root.getIndex(c.r), c.index) << c.r.x() << "," << c.r.y();
}

TEST(QuadtreeTest, EntitiesGoAsDeepAsTheirSquaresFit) {
    // The origin's square crosses both middle lines: it never leaves the root.
    Quadtree<Point> root(0, QRectF(QPointF(-5000, -5000), QPointF(5000, 5000)));
    root.insert(at(0, 0, 100));
    for (int i = 0; i < 8; ++i) root.insert(at(1000 + 30 * i, -1000, i));
    EXPECT_EQ(levelHolding(root, 100), 0);
    EXPECT_TRUE(root.hasChildren());
    EXPECT_GT(levelHolding(root, 0), 0);

    // Five at one point that straddles a middle line stay in the root.
    Quadtree<Point> straddling(0, QRectF(QPointF(-5000, -5000), QPointF(5000, 5000)));
    for (int i = 0; i < 5; ++i) straddling.insert(at(2, 700, i));
    EXPECT_EQ(straddling.objects().size(), 5u);

    // Five at one point off every middle line go down together to level 10 and stay there
    // (a world wide enough for a level-10 quadrant to hold a 10-unit square).
    Quadtree<Point> wide(0, QRectF(QPointF(-102400, -102400), QPointF(102400, 102400)));
    for (int i = 0; i < 5; ++i) wide.insert(at(1050, 1050, i));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(levelHolding(wide, i), 10) << i;
    // In the map's own world they go as deep as their squares fit, all in one node.
    Quadtree<Point> map(0, QRectF(QPointF(-5000, -5000), QPointF(5000, 5000)));
    for (int i = 0; i < 5; ++i) map.insert(at(1050, 1050, i));
    const int level = levelHolding(map, 0);
    EXPECT_GT(level, 5);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(levelHolding(map, i), level);
}

TEST(QuadtreeTest, RetrieveFindsOverlappingSquaresOnly) {
    Quadtree<Point> root(0, QRectF(QPointF(-5000, -5000), QPointF(5000, 5000)));
    for (int i = 0; i < 40; ++i) root.insert(at(-2000 + 100 * i, 37 * i - 700, i));
    root.insert(at(0, 0, 99));
    std::vector<Point> found;
    root.retrieve(found, QRectF(-10, -10, 20, 20));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, 99);
    found.clear();
    // Touching edges do not count: the square of (100, 0) starts at x = 95.
    root.retrieve(found, QRectF(75, -10, 20, 20));
    EXPECT_TRUE(found.empty());
}

TEST(UniverseMapRulesTest, TapsHitWordsWithinTenUnits) {
    std::vector<UniverseMapTerm> words{word(100, 100), word(300, 300), word(-1200, 40)};
    const UniverseMapQuadtree tree = buildQuadtree(words);
    struct Case {
        QPointF p;
        std::optional<int> hit;
    };
    const Case cases[] = {
        {{108, 108}, 0},   // 8 right and 8 below
        {{100, 110}, std::nullopt},  // 10 below
        {{110, 100}, std::nullopt},
        {{90.5, 100}, 0},
        {{-1195, 44}, 2},
        {{200, 200}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.x());
        EXPECT_EQ(hitWord(tree, c.p), c.hit);
        EXPECT_EQ(hitWordByScan(words, c.p), c.hit);
    }
    EXPECT_TRUE(isLogoHit({34, -9}));
    EXPECT_FALSE(isLogoHit({35, 0}));
    EXPECT_FALSE(isLogoHit({0, 10}));
}

TEST(UniverseMapRulesTest, FarTapsZoomInAboutThePoint) {
    struct Case {
        double scale;
        double expected;
    };
    for (const Case c : {Case{0.5, 1.0}, Case{0.7, 1.4}, Case{0.03325, 0.0665}, Case{4, 5}}) {
        SCOPED_TRACE(c.scale);
        const QMatrix4x4 m = panZoomMath::matrixOf(c.scale, {195, 422});
        const QPointF tapped(120, 600);
        const QPointF under = panZoomMath::toContent(m, tapped);
        const QMatrix4x4 z = zoomInTarget(m, tapped);
        EXPECT_NEAR(panZoomMath::scaleOf(z), c.expected, 1e-6);
        const QPointF still = panZoomMath::toViewport(z, under);
        EXPECT_NEAR(still.x(), tapped.x(), 1e-3);
        EXPECT_NEAR(still.y(), tapped.y(), 1e-3);
    }
}

TEST(UniverseMapRulesTest, TapRules) {
    PanZoomTap tap;
    tap.interactionStartMs = 0;
    tap.focalPoint = QPointF(50, 50);
    tap.position = QPointF(50, 60);
    tap.releaseMs = 100;
    EXPECT_TRUE(isTap(tap));
    tap.releaseMs = 99;
    EXPECT_FALSE(isTap(tap));
    tap.releaseMs = 500;
    tap.position = QPointF(50, 60.5);
    EXPECT_FALSE(isTap(tap));
}

TEST(UniverseMapRulesTest, OpeningAndSearchFlights) {
    const QSizeF view(390, 844);
    const QMatrix4x4 start = introStart(view);
    const QMatrix4x4 end = introEnd(view);
    EXPECT_NEAR(panZoomMath::scaleOf(start), 0.025, 1e-6);
    EXPECT_NEAR(panZoomMath::scaleOf(end), 1.85, 1e-6);
    // The map's centre in the middle of the view; the world 250 points wide at the start.
    EXPECT_EQ(panZoomMath::toViewport(start, {0, 0}), QPointF(195, 422));
    EXPECT_EQ(panZoomMath::toViewport(end, {0, 0}), QPointF(195, 422));
    EXPECT_NEAR(panZoomMath::toViewport(start, {5000, 0}).x() - panZoomMath::toViewport(start, {-5000, 0}).x(), 250, 1e-3);

    const QMatrix4x4 search = searchTarget(view, {-1200, 340});
    EXPECT_NEAR(panZoomMath::scaleOf(search), 3.05, 1e-6);
    const QPointF centre = panZoomMath::toViewport(search, {-1200, 340});
    EXPECT_NEAR(centre.x(), 195, 1e-2);
    EXPECT_NEAR(centre.y(), 422, 1e-2);
}

TEST(UniverseMapRulesTest, SearchFindsExactThenContainedIgnoringCase) {
    const std::vector<UniverseMapTerm> words{word(0, 0), word(1, 1, QStringLiteral("catalog")),
                                             word(2, 2, QStringLiteral("cat")), word(3, 3, QStringLiteral("Haus")),
                                             word(4, 4, QStringLiteral("Straße"))};
    struct Case {
        const char* query;
        std::optional<QString> text;
        bool exact;
    };
    const Case cases[] = {
        {"cat", QStringLiteral("cat"), true},  // the exact match wins over an earlier one
        {"cata", QStringLiteral("catalog"), false},
        {"haus", QStringLiteral("Haus"), true},  // a capitalised word is found
        {"HAU", QStringLiteral("Haus"), false},
        {"STRASSE", std::nullopt, false},
        {"straße", QStringLiteral("Straße"), true},
        {"", QStringLiteral("catalog"), false},  // the first word with a text
        {" cat", std::nullopt, false},           // not trimmed
        {"dog", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto m = findFirstMatchedWord(words, QString::fromUtf8(c.query));
        ASSERT_EQ(m.has_value(), c.text.has_value());
        if (!m) continue;
        EXPECT_EQ(m->text, *c.text);
        EXPECT_EQ(m->exact, c.exact);
    }
    EXPECT_EQ(firstWordWithText(words, QStringLiteral("Haus")), 3);
    EXPECT_EQ(firstWordWithText(words, QStringLiteral("haus")), std::nullopt);
}

TEST(UniverseMapRulesTest, DotSizesAndDetailByScale) {
    using V = UniverseMapWordVariation;
    struct Case {
        V v;
        double scale;
        double radius;
        bool filled;
    };
    const Case cases[] = {
        {V::freshInMemory, 0.5, 16, true},  // 8 screen points
        {V::readyToLearn, 0.5, 12, true},
        {V::unknown, 0.5, 8, false},
        {V::freshInMemory, 0.1, 20, true},  // capped
        {V::unknown, 0.75, 4 / 0.75, false},
        {V::unknown, 1, 1, true},  // one screen point above 0.75
        {V::readyToLearn, 4, 0.3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_NEAR(dotRadius(c.v, c.scale), c.radius, 1e-9);
        EXPECT_EQ(isDotFilled(c.v, c.scale), c.filled);
    }
    EXPECT_EQ(levelColor(), QColor::fromRgba(0xFF66DE5D));
    EXPECT_DOUBLE_EQ(labelFontSize(0.8), 14);
    EXPECT_DOUBLE_EQ(labelFontSize(2), 7);
    EXPECT_DOUBLE_EQ(labelFontSize(5), 4);

    // Far away three in four unknown words are left out; known words never are.
    const QRectF everything(-5000, -5000, 10000, 10000);
    int drawnUnknown = 0;
    for (int i = 0; i < 400; ++i) {
        UniverseMapTerm w = word(i, i, std::nullopt, "k");
        w.dictionaryKey = QStringLiteral("key_%1").arg(i);
        EXPECT_EQ(isWordDrawn(w, 0.1, everything), !isMinorWord(w));
        EXPECT_TRUE(isWordDrawn(w, 0.18, everything));
        if (isWordDrawn(w, 0.1, everything)) ++drawnUnknown;
        w.variation = UniverseMapWordVariation::freshInMemory;
        EXPECT_TRUE(isWordDrawn(w, 0.1, everything));
    }
    EXPECT_GT(drawnUnknown, 50);
    EXPECT_LT(drawnUnknown, 150);
    // Left and top inclusive, right and bottom exclusive.
    const QRectF visible(0, 0, 100, 100);
    EXPECT_TRUE(isWordDrawn(word(0, 0), 1, visible));
    EXPECT_FALSE(isWordDrawn(word(100, 50), 1, visible));
    EXPECT_FALSE(isWordDrawn(word(50, 100), 1, visible));
}

TEST(UniverseMapRulesTest, LevelLabelsFollowTheViewInThirtyDegreeSteps) {
    const QSizeF pill(30, 20);
    // At scale 1 with the view centred on (1300, 0) the label points right at it.
    const QRectF onCircle(1300 - 195, -422, 390, 844);
    EXPECT_NEAR(levelLabelAngle(1300, pill, onCircle), 0, 1e-9);
    // A tall, narrow view whose middle lies at 60 degrees: the pill there is off the view,
    // and the first step (minus 30 degrees) puts it inside.
    const QRectF narrow(QPointF(1100, 620), QPointF(1160, 3294));
    const double a0 = std::atan2(narrow.center().y(), narrow.center().x());
    EXPECT_NEAR(levelLabelAngle(1300, pill, narrow), a0 - std::numbers::pi / 6, 1e-9);
    // Nowhere to fit: the angle towards the middle.
    const QRectF tiny(QPointF(1000, -5), QPointF(1010, 5));
    EXPECT_NEAR(levelLabelAngle(1300, pill, tiny), 0, 1e-9);
    // Smoothing moves a tenth of the way, without wrapping at a half turn.
    EXPECT_DOUBLE_EQ(smoothedAngle(std::nullopt, 1.0), 1.0);
    EXPECT_NEAR(smoothedAngle(3.1, -3.1), 3.1 - 0.62, 1e-9);
}

}  // namespace
}  // namespace tavirol
