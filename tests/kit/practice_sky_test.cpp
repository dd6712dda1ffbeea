// The practice sky's math at the hours that matter.
#include "platform/reduced_motion.h"
#include "shared/components/practice_sky.h"
#include "shared/components/stage_art.h"
#include "support/fake_reduced_motion.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using namespace PracticeSky;

// The colours pin the blend's rounding: the red channels 0x7D and 0x6F average to 118, or 0x76,
// while 0xB7 and 0xA8 average to 175.5, which must round up to 0xB0.
TEST(PracticeSkyModelTest, NoonIsHalfwayBetweenTheMorningAndAfternoonStopsWithTheSunOnTop) {
    const auto [top, bottom] = skyColors(12);
    // halfway between 0xFF7DB7F5 and 0xFF6FA8EE, and 0xFFCFE6FF and 0xFFD6E9FF (rounded)
    EXPECT_EQ(top, QColor(0x76, 0xB0, 0xF2));
    EXPECT_EQ(bottom, QColor(0xD3, 0xE8, 0xFF));
    EXPECT_DOUBLE_EQ(sunX(12), 0.5);
    EXPECT_EQ(arc(sunX(12)), QPointF(151, 25));
    EXPECT_DOUBLE_EQ(nightFactor(12), 0);
    EXPECT_DOUBLE_EQ(dayFactor(12), 1);
}

TEST(PracticeSkyModelTest, MidnightHasNoSeamAndTheMoonOnTop) {
    // Hours 0 and 24 are the same moment, so both must give one pair of colours; otherwise the sky
    // would jump as the day wraps.
    EXPECT_EQ(skyColors(0), skyColors(24));
    EXPECT_EQ(skyColors(0).first, QColor(0x0B, 0x16, 0x45));
    EXPECT_DOUBLE_EQ(moonX(0), 0.5);
    EXPECT_DOUBLE_EQ(moonX(24), 0.5);
    EXPECT_DOUBLE_EQ(dayFactor(0), 0);
    EXPECT_DOUBLE_EQ(nightFactor(0), 1);
}

TEST(PracticeSkyModelTest, DayAndNightFactorsAcrossTheTwilights) {
    // The expected values fit straight ramps. Day falls from 1 at 18 to 0 at 19.2, so 19 gives 0.2
    // / 1.2 = 1/6; night rises from 18.5 to 20, so 19 gives 0.5 / 1.5 = 1/3. The two need not add
    // up to 1.
    struct Case {
        double h, day, night;
    } cases[] = {
        {19, 1.0 / 6, 1.0 / 3}, {4.8, 0, 0.8},  {5.4, 0.5, 0.4}, {6, 1, 0},
        {18, 1, 0},             {19.2, 0, 0.4666666666666667},    {20, 0, 1}, {23, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(dayFactor(c.h), c.day, 1e-12) << c.h;
        EXPECT_NEAR(nightFactor(c.h), c.night, 1e-12) << c.h;
    }
}

TEST(PracticeSkyModelTest, ReminderCardComesGoesAndStaysAway) {
    // The card is still hidden at 0.079, half shown at 0.12 and full at 0.16; it is half gone at
    // 0.83 and must stay hidden from 0.88 on.
    struct Case {
        double c, b;
    } cases[] = {{0, 0}, {0.079, 0}, {0.12, 0.5}, {0.16, 1}, {0.5, 1}, {0.83, 0.5}, {0.88, 0}, {0.99, 0}};
    for (const auto& c : cases) EXPECT_NEAR(reminderCardVisibility(c.c), c.b, 1e-9) << c.c;
}

class PracticeSkyStageScreenTest : public test::TempDirTest {};

TEST_F(PracticeSkyStageScreenTest, SkyAtMidnightNoonAndSevenInTheEvening) {
    for (int hour : {0, 12, 19}) {
        test::ScreenHarness h(QSize(326, 300));
        ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
PracticeSkyStage { width: 326; height: 300 }
)", {{"hour", hour}})) << h.lastErrors().toStdString();
        const QImage image = h.grab();
        // the top edge has the sky's top colour
        EXPECT_EQ(QColor(image.pixel(2, 0)), skyColors(hour).first) << hour;
        h.savePng(QStringLiteral("practice_sky_%1h").arg(hour));
    }
}

// On the stage's clock the stars twinkle, the clouds drift and the card pops up and away;
// under reduced motion the clock stands still and the card stays in full view.
TEST_F(PracticeSkyStageScreenTest, StarsCloudsAndCardFollowTheStageClock) {
    // The last two cases share a start time at which the moving clock hides the card, so a card in
    // full view there can only come from reduced motion.
    struct Case {
        bool reduced;
        double startSeconds;
        double card;
    } cases[] = {{false, 2.4, 1.0}, {false, 4.56, 0.0}, {true, 4.56, 1.0}};
    for (const auto& c : cases) {
        // The override comes before the scene is loaded, so the stage finds the wanted motion
        // setting from its start.
        reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(c.reduced));
        test::ScreenHarness h(QSize(326, 300));
        ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
PracticeSkyStage { width: 326; height: 300; hour: 0; startAt: 0 }
)", {{"startAt", c.startSeconds / StageArt::kLoopSeconds}})) << h.lastErrors().toStdString();
        h.settle();
        // The running clock has moved past its start by now, so the stars and clouds are checked
        // against the value read here.
        const double t = h.root()->property("clock").toDouble();
        if (c.reduced) EXPECT_DOUBLE_EQ(t, c.startSeconds / StageArt::kLoopSeconds);
        auto* card = h.find(QStringLiteral("reminderCard"));
        ASSERT_TRUE(card);
        EXPECT_NEAR(card->opacity(), c.card, 1e-9) << c.startSeconds;
        EXPECT_NEAR(card->scale(), 0.3 + 0.7 * StageArt::easeOutBack(c.card), 1e-9);
        const auto stars = h.findAll(QStringLiteral("star"));
        ASSERT_EQ(stars.size(), 9);
        for (int i : {0, 4, 8})
            EXPECT_NEAR(stars[i]->opacity(), 0.35 + 0.65 * StageArt::wave(t, 2.4, 0.4 * i), 1e-6) << i;
        const auto clouds = h.findAll(QStringLiteral("cloud"));
        ASSERT_EQ(clouds.size(), 2);
        // The wave runs from 0 to 1, so this cloud drifts between x = 226.2 and x = 247.9.
        EXPECT_NEAR(clouds[1]->x(), 236 + 70 * (-0.14 + 0.31 * StageArt::wave(t, 8, 4)), 1e-6);
        if (c.startSeconds == 2.4) h.savePng(QStringLiteral("practice_sky_card_shown"));
    }
}

}  // namespace
}  // namespace tavirol
