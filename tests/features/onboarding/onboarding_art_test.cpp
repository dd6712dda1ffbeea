// The geometry of the onboarding scenes: the ring, the heart, the medal text, the fetch
// scene's chips, the goal art of every goal, the plants and the one-shot motions.
#include "features/onboarding/illustrations/onboarding_art.h"

#include <gtest/gtest.h>
#include <set>

namespace tavirol::OnboardingArt {
namespace {

TEST(OnboardingArtTest, RingKeepsItsStrokeInsideTheBoxAndSweepsClockwiseFromTheTop) {
    struct Case {
        QSizeF box;
        double progress;
        double stroke, radius, sweep;
    };
    const Case cases[] = {
        {{200, 100}, 0.0, 7.5, 46.25, 0},   // the shorter side counts; no arc at 0
        {{100, 100}, 0.25, 7.5, 46.25, 90},
        {{100, 100}, 1.0, 7.5, 46.25, 360},
        {{100, 100}, 1.7, 7.5, 46.25, 360},  // clamped
        {{100, 100}, -0.3, 7.5, 46.25, 0},
    };
    for (const Case& c : cases) {
        const RingGeometry g = ring(c.box, c.progress);
        EXPECT_DOUBLE_EQ(g.strokeWidth, c.stroke) << c.progress;
        EXPECT_DOUBLE_EQ(g.radius, c.radius) << c.progress;
        EXPECT_DOUBLE_EQ(g.sweepDegrees, c.sweep) << c.progress;
        EXPECT_EQ(g.centre, QPointF(c.box.width() / 2, c.box.height() / 2));
        // The stroke's outer edge touches the shorter side.
        EXPECT_DOUBLE_EQ(g.radius + g.strokeWidth / 2, std::min(c.box.width(), c.box.height()) / 2);
    }
}

TEST(OnboardingArtTest, HeartIsTheTwentyFourBoxShapeScaled) {
    const QPainterPath unit = heartPath({24, 24});
    // Starts and ends at the tip (12, 21); the lobes reach x 4 and 20, the dip sits at y 7.2.
    EXPECT_EQ(unit.elementAt(0), QPointF(12, 21));
    EXPECT_EQ(QPointF(unit.elementAt(unit.elementCount() - 1)), QPointF(12, 21));
    const QRectF box = unit.boundingRect();
    EXPECT_NEAR(box.left(), 4, 1e-9);
    EXPECT_NEAR(box.right(), 20, 1e-9);
    EXPECT_NEAR(box.bottom(), 21, 1e-9);
    EXPECT_TRUE(unit.contains(QPointF(12, 12)));
    EXPECT_FALSE(unit.contains(QPointF(12, 6))) << "the dip between the lobes is open";
    // Scaled to 48 × 36 every point scales by (2, 1.5).
    const QPainterPath big = heartPath({48, 36});
    ASSERT_EQ(big.elementCount(), unit.elementCount());
    for (int i = 0; i < unit.elementCount(); ++i)
        EXPECT_EQ(QPointF(big.elementAt(i)), QPointF(unit.elementAt(i).x * 2, unit.elementAt(i).y * 1.5));
}

TEST(OnboardingArtTest, MedalTextAndHops) {
    EXPECT_EQ(medalText(3), QStringLiteral("#3"));
    EXPECT_EQ(medalText(6), QStringLiteral("#6"));
    EXPECT_DOUBLE_EQ(hop(0), 0);
    EXPECT_DOUBLE_EQ(hop(0.5), 24);
    EXPECT_NEAR(hop(1), 0, 1e-9);
    // The peeking dog waits below for the first 30 % of its intro, then rises into place.
    EXPECT_DOUBLE_EQ(peekEntranceOffset(0), 0.8);
    EXPECT_DOUBLE_EQ(peekEntranceOffset(0.29), 0.8);
    EXPECT_NEAR(peekEntranceOffset(1), 0, 1e-9);
}

TEST(OnboardingArtTest, FetchSceneShowsOneChipPerOtherWordUpToFour) {
    EXPECT_TRUE(fetchChips({}).empty());
    const auto four = fetchChips({"uno", "dos", "tres", "cuatro"});
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0].word, "uno");
    EXPECT_EQ(four[3].word, "cuatro");
    // the slots: upper left −8° (0 s), upper right 7° (0.5 s), lower left 5° (1 s), lower right −6° (0.3 s)
    EXPECT_EQ((std::vector<double>{four[0].rotationDegrees, four[1].rotationDegrees, four[2].rotationDegrees,
                                   four[3].rotationDegrees}),
              (std::vector<double>{-8, 7, 5, -6}));
    EXPECT_EQ((std::vector<double>{four[0].phase, four[1].phase, four[2].phase, four[3].phase}),
              (std::vector<double>{0, 0.5, 1, 0.3}));
    EXPECT_LT(four[0].centre.x(), four[1].centre.x());
    EXPECT_LT(four[0].centre.y(), four[2].centre.y());
    EXPECT_EQ(fetchChips({"a", "b", "c", "d", "e", "f"}).size(), 4u);
    // a chip bobs over 11 points: −5 … 6
    EXPECT_DOUBLE_EQ(chipBob(0, 0), -5);
    EXPECT_DOUBLE_EQ(chipBob(1.6 / 48, 0), 6);
}

TEST(OnboardingArtTest, EachGoalHasItsOwnPictureAndBackdrop) {
    struct Case {
        OnboardingGoal goal;
        const char* picture;
    };
    const Case cases[] = {
        {OnboardingGoal::masterTheBasics, "mascotGoalBasics"},   {OnboardingGoal::chatWithSpeakers, "mascotGoalChat"},
        {OnboardingGoal::watchMovies, "mascotGoalMovies"},       {OnboardingGoal::learnAboutCulture, "mascotGoalCulture"},
        {OnboardingGoal::connectWithFriends, "mascotGoalFriends"}, {OnboardingGoal::impressMyColleagues, "mascotGoalColleagues"},
        {OnboardingGoal::aceMyTest, "mascotGoalTest"},           {OnboardingGoal::speakMoreFluently, "mascotGoalFluent"},
    };
    const QSizeF size(300, 260);
    std::set<QRgb> bases;
    for (const Case& c : cases) {
        EXPECT_EQ(goalPicture(c.goal), QString::fromLatin1(c.picture));
        const GoalBackdrop b = goalBackdrop(c.goal, size);
        bases.insert(b.base.rgba());
        const bool patterned = !b.lines.empty() || !b.dots.empty() || !b.bands.empty() || !b.glow.isEmpty();
        EXPECT_TRUE(patterned) << c.picture;
    }
    EXPECT_EQ(bases.size(), std::size(cases)) << "every goal has a colour of its own";

    // The patterns' spacing as listed: a fine grid every 22, dots every 26, stripes 18 wide
    // every 36, a ground band from 74 %, a coarse grid 3 wide every 60, rules every 26 and a margin.
    const GoalBackdrop basics = goalBackdrop(OnboardingGoal::masterTheBasics, size);
    EXPECT_EQ(basics.lineWidth, 1);
    EXPECT_EQ(basics.lines[1].x1() - basics.lines[0].x1(), 22);
    const GoalBackdrop chat = goalBackdrop(OnboardingGoal::chatWithSpeakers, size);
    EXPECT_EQ(chat.dotRadius, 3);
    EXPECT_EQ(chat.dots[1].x() - chat.dots[0].x(), 26);
    const GoalBackdrop movies = goalBackdrop(OnboardingGoal::watchMovies, size);
    EXPECT_EQ(movies.bands[0].width(), 18);
    EXPECT_EQ(movies.bands[1].left() - movies.bands[0].left(), 36);
    const GoalBackdrop culture = goalBackdrop(OnboardingGoal::learnAboutCulture, size);
    EXPECT_DOUBLE_EQ(culture.bands[0].top(), 0.74 * 260);
    const GoalBackdrop colleagues = goalBackdrop(OnboardingGoal::impressMyColleagues, size);
    EXPECT_EQ(colleagues.lineWidth, 3);
    EXPECT_EQ(colleagues.lines[1].x1() - colleagues.lines[0].x1(), 60);
    const GoalBackdrop test = goalBackdrop(OnboardingGoal::aceMyTest, size);
    EXPECT_EQ(test.lines.back().x1(), test.lines.back().x2()) << "the margin is vertical";
    EXPECT_FALSE(goalBackdrop(OnboardingGoal::speakMoreFluently, size).floorOval.isEmpty());
}

TEST(OnboardingArtTest, PlantsDropsGarlandAndBursts) {
    EXPECT_EQ(plantFor(std::nullopt), "plantSprout");
    EXPECT_EQ(plantFor(LearningTime::fiveMinsDaily), "plantSprout");
    EXPECT_EQ(plantFor(LearningTime::tenMinsDaily), "plantBush");
    EXPECT_EQ(plantFor(LearningTime::fifteenMinsOrMore), "plantTree");

    // A drop fades in over its first tenth and falls faster and faster.
    const Drop start = wateringDrop(0, 0);
    EXPECT_DOUBLE_EQ(start.opacity, 0);
    const Drop middle = wateringDrop(0.6 / 48, 0);
    EXPECT_DOUBLE_EQ(middle.opacity, 1);
    const Drop late = wateringDrop(1.08 / 48, 0);
    EXPECT_GT(late.position.y() - middle.position.y(), middle.position.y() - start.position.y());

    // Nine pennants along the string, turned from 17° at the left to −17° at the right.
    const auto flags = pennants({390, 120});
    ASSERT_EQ(flags.size(), 9u);
    EXPECT_GT(flags.front().angleDegrees, 15);
    EXPECT_DOUBLE_EQ(flags[4].angleDegrees, 0);
    EXPECT_LT(flags.back().angleDegrees, -15);
    EXPECT_EQ(flags[0].color, Palette::blue);
    EXPECT_EQ(flags[5].color, Palette::gold);
    EXPECT_GT(flags[4].top.y(), flags[0].top.y()) << "the string sags in the middle";

    // Celebration hearts only during the run.
    EXPECT_FALSE(burstHeart(-0.1, 0));
    EXPECT_FALSE(burstHeart(1.0, 0));
    const auto half = burstHeart(0.5, 4);
    ASSERT_TRUE(half);
    EXPECT_DOUBLE_EQ(half->opacity, 0.5);
    EXPECT_DOUBLE_EQ(half->offset.x(), 0);
    EXPECT_DOUBLE_EQ(half->offset.y(), -190 * 0.875);

    // A flying word card starts invisible at its corner and ends at the centre.
    const Flight first = flyingCard(0, 0);
    EXPECT_DOUBLE_EQ(first.opacity, 0);
    EXPECT_EQ(first.offset, QPointF(-0.62, -0.55));
    EXPECT_NEAR(flyingCard(0.999, 0).offset.manhattanLength(), 0, 1e-2);
}

}  // namespace
}  // namespace tavirol::OnboardingArt
