// The practice sky's math at the hours that matter.
#include "shared/components/practice_sky.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

using namespace PracticeSky;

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
    EXPECT_EQ(skyColors(0), skyColors(24));
    EXPECT_EQ(skyColors(0).first, QColor(0x0B, 0x16, 0x45));
    EXPECT_DOUBLE_EQ(moonX(0), 0.5);
    EXPECT_DOUBLE_EQ(moonX(24), 0.5);
    EXPECT_DOUBLE_EQ(dayFactor(0), 0);
    EXPECT_DOUBLE_EQ(nightFactor(0), 1);
}

TEST(PracticeSkyModelTest, DayAndNightFactorsAcrossTheTwilights) {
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
        h.settle(50);
        const QImage image = h.grab();
        // the top edge has the sky's top colour
        EXPECT_EQ(QColor(image.pixel(2, 0)), skyColors(hour).first) << hour;
        h.savePng(QStringLiteral("practice_sky_%1h").arg(hour));
    }
}

}  // namespace
}  // namespace tavirol
