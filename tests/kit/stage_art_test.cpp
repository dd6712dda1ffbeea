// The stage clock's math: waves and cycles read s = 48 t; the effects' motion at known
// moments; the rays' wedges; the glyph outlines stay in their boxes.
#include "shared/components/stage_art.h"

#include <gtest/gtest.h>
#include <cmath>

namespace tavirol {
namespace {

using namespace StageArt;

double at(double seconds) { return seconds / 48.0; }  // the clock value at s

TEST(StageArtTest, WaveAndCycleReadTimeInSecondsOfTheLoop) {
    struct Case { double s, period, phase, wave, cycle; };
    const Case cases[] = {
        {0, 1.6, 0, 0, 0},          // a wave starts at 0 at its phase
        {0.8, 1.6, 0, 1, 0.5},      // and peaks half a period later
        {1.6, 1.6, 0, 0, 0},        // one period later it is back
        {1.2, 2.4, 1.2, 0, 0},      // the phase shifts the start
        {2.4, 2.4, 1.2, 1, 0.5},
        {0.6, 2.4, 1.2, 0.5, 0.75}, // before the phase the cycle wraps, never negative
        {47.9, 4.8, 0, std::nan(""), 47.9 / 4.8 - 9},
    };
    for (const auto& c : cases) {
        if (!std::isnan(c.wave)) EXPECT_NEAR(wave(at(c.s), c.period, c.phase), c.wave, 1e-9) << "s=" << c.s;
        EXPECT_NEAR(cycle(at(c.s), c.period, c.phase), c.cycle, 1e-9) << "s=" << c.s;
    }
    // periods that divide 48 loop without a jump: t = 1 looks like t = 0
    for (double period : {1.6, 2.4, 3.2, 4.8, 8.0}) {
        EXPECT_NEAR(wave(1.0, period, 0.4), wave(0.0, period, 0.4), 1e-9) << period;
        EXPECT_NEAR(cycle(1.0, period, 0.4), cycle(0.0, period, 0.4), 1e-9) << period;
    }
}

TEST(StageArtTest, FloatUpFadesInOverItsFirstSixthAndOutToItsNextRise) {
    // phase 1.2 s: transparent at 1.2, rising linearly to the 0.15 mark at 1.56, then 0.85
    // falling linearly to 0 at 3.6, where the next rise begins
    struct Case { double s, opacity; };
    const Case cases[] = {{1.2, 0}, {1.38, 0.5}, {1.5599, 0.99933}, {1.56, 0.85}, {2.58, 0.425}, {3.5999, 0.0000417}};
    for (const auto& c : cases) EXPECT_NEAR(floatUp(at(c.s), 0, 1.2).opacity, c.opacity, 1e-3) << "s=" << c.s;
    EXPECT_NEAR(floatUp(at(3.6), 0, 1.2).opacity, 0, 1e-9);  // the next cycle starts transparent

    const auto half = floatUp(at(1.2 + 1.2), 40, 1.2);  // half way up
    EXPECT_NEAR(half.dx, 20, 1e-9);
    EXPECT_NEAR(half.dy, -95, 1e-9);
    EXPECT_NEAR(half.scale, 0.8, 1e-9);
}

TEST(StageArtTest, SparkleConfettiAndBurstFollowTheirCycles) {
    const auto dim = sparkle(at(0.3), 0.3), bright = sparkle(at(0.3 + 0.8), 0.3);
    EXPECT_NEAR(dim.opacity, 0.45, 1e-9);
    EXPECT_NEAR(dim.scale, 0.55, 1e-9);
    EXPECT_NEAR(bright.opacity, 1, 1e-9);
    EXPECT_NEAR(bright.scale, 1, 1e-9);

    // confetti: opaque until 90 % of its fall, then fading to 0
    struct Case { double c, opacity; };
    for (const auto& k : {Case{0, 1}, Case{0.5, 1}, Case{0.899, 1}, Case{0.95, 0.5}}) {
        const auto c = fallingConfetti(at(4 * k.c), 300, 4, 0);
        EXPECT_NEAR(c.opacity, k.opacity, 1e-6) << k.c;
        EXPECT_NEAR(c.dy, 300 * k.c, 1e-6);
        EXPECT_NEAR(c.dx, 30 * k.c, 1e-6);
        EXPECT_NEAR(c.rotation, 3 * M_PI * k.c, 1e-6);
    }

    // burst: ten lines, full strength until 70 %, then fading; they move outwards
    const auto early = burst(at(0.1 * 2), 50, 2, 0), late = burst(at(0.85 * 2), 50, 2, 0);
    ASSERT_EQ(early.lines.size(), 10u);
    EXPECT_NEAR(early.fade, 1, 1e-9);
    EXPECT_NEAR(late.fade, 0.5, 1e-9);
    EXPECT_NEAR(early.strokeWidth, 3.5, 1e-9);
    EXPECT_GT(late.lines[0].p1().x(), early.lines[0].p1().x());
    EXPECT_NEAR(burst(0, 50, 2, 0).lines[0].p1().x(), 50 + 0.15 * 50, 1e-9);  // starts at 0.15 R
    EXPECT_NEAR(burst(0, 50, 2, 0).lines[0].p2().x(), 50 + 0.3 * 50, 1e-9);   // to 0.3 R
}

TEST(StageArtTest, RaysAreWedgesAsWideAsTheGapsBetweenThem) {
    const auto wedges = rayWedges(24);
    ASSERT_EQ(wedges.size(), 24u);
    for (size_t i = 0; i < wedges.size(); ++i) {
        EXPECT_DOUBLE_EQ(wedges[i].spanDegrees, 7.5);
        EXPECT_DOUBLE_EQ(wedges[i].startDegrees, 15.0 * i);  // lit 7.5°, dark 7.5°
    }
    EXPECT_TRUE(rayWedges(0).empty());
}

TEST(StageArtTest, GlyphOutlinesFillTheirBoxes) {
    const QSizeF box(48, 48);
    for (const auto& path : {sparklePath(box), pawPrintPath(box), heartPath(box)}) {
        const QRectF r = path.boundingRect();
        EXPECT_GE(r.left(), -0.01);
        EXPECT_GE(r.top(), -0.01);
        EXPECT_LE(r.right(), 48.01);
        EXPECT_LE(r.bottom(), 48.01);
        EXPECT_GT(r.width(), 30);
    }
    // the flame spans its whole box, tip at the top centre
    const QPainterPath flame = streakFlamePath(QSizeF(20, 30));
    EXPECT_NEAR(flame.pointAtPercent(0).x(), 10, 1e-9);
    EXPECT_NEAR(flame.pointAtPercent(0).y(), 0, 1e-9);
    EXPECT_NEAR(flame.boundingRect().bottom(), 30, 0.01);
    // the paw's pad is below its toes
    EXPECT_TRUE(pawPrintPath(QSizeF(24, 24)).contains(QPointF(12, 15.5)));
    EXPECT_TRUE(pawPrintPath(QSizeF(24, 24)).contains(QPointF(9.8, 6.2)));
    EXPECT_FALSE(pawPrintPath(QSizeF(24, 24)).contains(QPointF(12, 2)));
}

}  // namespace
}  // namespace tavirol
