// The visible fraction through clipping parents and the threshold rule; a stage's clock
// runs only while it is on screen and motion is not reduced.
#include "platform/reduced_motion.h"
#include "shared/components/visibility_detector.h"
#include "support/fake_reduced_motion.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Tests visibility first as plain arithmetic, then on QML items in a window. One function gives
// the share of an item left inside its clips, another compares that share with a threshold. On
// screen, scrolling and reduced motion switch a stage's animate flag, and the flag decides whether
// its clock moves. Most of these changes arrive some time after their cause, so the screen tests
// wait for properties to reach a value.
TEST(VisibilityDetectorTest, FractionIsTheAreaLeftInsideEveryClip) {
    // The fraction is what remains inside all clips, divided by the item's own area: 100 by 10 out
    // of 100 by 100 gives 0.1. An item of zero width has no area to divide by and must still give
    // 0.
    struct Case { QRectF item; std::vector<QRectF> clips; double fraction; };
    const Case cases[] = {
        {{0, 0, 100, 100}, {{0, 0, 400, 800}}, 1.0},                      // all inside the window
        {{0, -50, 100, 100}, {{0, 0, 400, 800}}, 0.5},                     // half above the window
        {{0, 0, 100, 100}, {{0, 0, 400, 800}, {0, 90, 400, 100}}, 0.1},    // a clipping parent shows 10 rows
        {{0, 0, 100, 100}, {{0, 0, 400, 800}, {200, 0, 100, 100}}, 0.0},   // scrolled out of a clipping list
        {{0, 0, 0, 100}, {{0, 0, 400, 800}}, 0.0},                         // nothing to see
    };
    for (const auto& c : cases) EXPECT_NEAR(Visibility::visibleFraction(c.item, c.clips), c.fraction, 1e-9);
}

TEST(VisibilityDetectorTest, ExactlyTheThresholdCountsAsHidden) {
    // The fraction runs from 0 to 1 while the threshold is in percent: 0.105 is 10.5 percent and
    // passes 10, 0.10 is equal to it and does not. The same strict comparison hides an item with
    // nothing in view when the threshold is 0.
    struct Case { double fraction, threshold; bool visible; };
    const Case cases[] = {{0.10, 10, false}, {0.105, 10, true}, {0.0, 0, false}, {0.001, 0, true}, {1.0, 30, true}};
    for (const auto& c : cases) EXPECT_EQ(Visibility::countsAsVisible(c.fraction, c.threshold), c.visible) << c.fraction;
}

class MascotStageScreenTest : public test::TempDirTest {
protected:
    // Whether the animation that drives the stage's clock moves it.
    static std::optional<bool> clockMoves(const QQuickItem* stage) {
        // An empty optional equals neither true nor false, so a comparison with either one fails
        // if there is no answer.
        return test::ScreenHarness::animationMoves(stage, QStringLiteral("stageClock"));
    }
};

TEST_F(MascotStageScreenTest, ClockRunsOnlyWhileOnScreenAndMotionIsNotReduced) {
    // Kept in a variable because the test turns reduced motion on later, while the stage is
    // running.
    auto motion = std::make_shared<test::FakeReducedMotion>(false);
    reducedMotionPod.overrideWith(motion);
    test::ScreenHarness h(QSize(300, 300));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Flickable {
    id: list
    width: 300; height: 300
    contentHeight: 2000
    clip: true
    MascotStage { objectName: "stage"; y: 0; width: 200; height: 200; designSize: Qt.size(100, 100) }
    VisibleCheckWidget {
        objectName: "check"; y: 250; width: 100; height: 100; threshold: 10
        property int visibleCalls: 0
        property int hiddenCalls: 0
        onVisibleReported: visibleCalls++
        onHiddenReported: hiddenCalls++
        Rectangle { width: 100; height: 100; color: "red" }
    }
})")) << h.lastErrors().toStdString();
    QQuickItem* stage = h.find(QStringLiteral("stage"));
    QQuickItem* check = h.find(QStringLiteral("check"));
    // Stops here if an item is not found, since both pointers are dereferenced from now on.
    ASSERT_TRUE(stage && check);
    ASSERT_TRUE(h.waitFor([&] { return stage->property("animate").toBool(); }));
    EXPECT_TRUE(h.waitFor([&] { return stage->property("clock").toDouble() > 0; }));
    // 50 of its 100 rows are inside the list: half visible, above the threshold
    EXPECT_TRUE(h.waitFor([&] { return std::abs(check->property("visibleFraction").toDouble() - 0.5) < 1e-6; }));
    // A lower bound, so that further reports while the list settles do not fail the test.
    EXPECT_GE(check->property("visibleCalls").toInt(), 1);

    // scrolled fully out of view, the clock stops where it stands
    h.root()->setProperty("contentY", 1000);
    // The list now shows rows 1000 to 1300. The stage ends at 200 and the checked item at 350, so
    // both are out of view.
    ASSERT_TRUE(h.waitFor([&] { return !stage->property("animate").toBool(); }));
    EXPECT_GE(check->property("hiddenCalls").toInt(), 1);
    // Read after animate has turned false, otherwise the clock could still move between this
    // reading and the comparison.
    const double stopped = stage->property("clock").toDouble();
    EXPECT_EQ(clockMoves(stage), false);
    // Gives a clock that wrongly kept running the time to show it.
    h.settle();
    EXPECT_DOUBLE_EQ(stage->property("clock").toDouble(), stopped);

    // any part back in view restarts it
    h.root()->setProperty("contentY", 195);
    // At 195 just the last 5 of the stage's 200 rows are in view, 2.5 percent, and that has to be
    // enough.
    ASSERT_TRUE(h.waitFor([&] { return stage->property("animate").toBool(); }));
    EXPECT_EQ(clockMoves(stage), true);
    EXPECT_TRUE(h.waitFor([&] { return stage->property("clock").toDouble() > stopped; }));

    // reduced motion freezes it in view too
    motion->set(true);
    // There is no wait here: the change must reach the animate flag within the call to set(). The
    // stage is still partly in view, so reduced motion alone accounts for the stop.
    EXPECT_FALSE(stage->property("animate").toBool());
}

TEST_F(MascotStageScreenTest, ReducedMotionKeepsTheClockAtZeroAndFinishesIntros) {
    // Set before the QML is loaded, so the stage and the intro are created with motion already
    // reduced.
    reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(true));
    test::ScreenHarness h(QSize(200, 200));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Item {
    width: 200; height: 200
    property StageIntro intro: StageIntro { duration: 400 }
    MascotStage { objectName: "stage"; anchors.fill: parent }
})")) << h.lastErrors().toStdString();
    QQuickItem* stage = h.find(QStringLiteral("stage"));
    ASSERT_TRUE(stage);
    EXPECT_EQ(clockMoves(stage), false);
    h.settle();
    // Without a startAt the frozen clock stands at zero, even after the scene has settled.
    EXPECT_DOUBLE_EQ(stage->property("clock").toDouble(), 0.0);
    auto* intro = h.root()->property("intro").value<QObject*>();
    ASSERT_TRUE(intro);
    // The intro has a duration of 400 ms, yet it must count as finished when motion is reduced.
    EXPECT_TRUE(intro->property("finished").toBool());
}

TEST_F(MascotStageScreenTest, EffectsAtOneMomentOfTheClock) {
    // Reduced motion serves here to hold the clock still, so the effects can be drawn at one
    // chosen moment.
    reducedMotionPod.overrideWith(std::make_shared<test::FakeReducedMotion>(true));
    test::ScreenHarness h(QSize(390, 390));
    // The effects read the stage's one clock, and their phases set them apart. The six confetti
    // pieces take phases 0, 0.5 and so on up to 2.5 in a period of 3.2, and left positions from 20
    // to 260 in steps of 48.
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 390; height: 390
    color: "#FDF3DA"
    MascotStage {
        id: stage
        objectName: "stage"
        anchors.fill: parent
        designSize: Qt.size(300, 300)
        startAt: 1.3 / 48
        StageRays { centre: Qt.point(150, 150); radius: 140; rays: 24; gradientStop: 0.4; color: "#66FFD54A"; clock: stage.clock }
        StageBurst { centre: Qt.point(70, 80); radius: 40; period: 2.4; phase: 0.6; color: "#FF8A3D"; clock: stage.clock }
        Image { x: 75; y: 80; width: 150; height: 150; source: Assets.image("mascotTap") }
        StageSparkle { leftPos: 230; topPos: 60; size: 22; color: "#FFC83D"; phase: 0.2; clock: stage.clock }
        StageSparkle { leftPos: 40; topPos: 190; size: 16; color: "#FFC83D"; phase: 1.0; clock: stage.clock }
        Repeater {
            model: 6
            delegate: StageFallingConfetti {
                required property int index
                clock: stage.clock
                leftPos: 20 + index * 48
                fallDistance: 320
                round: index % 2 === 0
                period: 3.2
                phase: index * 0.5
                color: ["#FF6B8B", "#2F54E2", "#66DE5D", "#FFC83D", "#FE7254", "#8FA3F0"][index]
            }
        }
        StageFloatUp { leftPos: 200; topPos: 230; size: 26; drift: 20; phase: 0.4; clock: stage.clock }
        StageFloatUp { leftPos: 90; topPos: 240; size: 20; drift: -15; phase: 1.5; clock: stage.clock }
    }
})")) << h.lastErrors().toStdString();
    QQuickItem* stage = h.find(QStringLiteral("stage"));
    ASSERT_TRUE(stage);
    EXPECT_EQ(clockMoves(stage), false);
    h.settle();
    // Reduced motion does not send the clock back to zero: it stays at startAt, about 0.0271. The
    // tiny tolerance leaves room for rounding but not for a single animation step.
    EXPECT_NEAR(stage->property("clock").toDouble(), 1.3 / 48, 1e-12);  // frozen where it was set
    EXPECT_FALSE(stage->property("animate").toBool());
    // With the clock frozen, the effects bound to it stand at the same point each time the picture
    // is saved.
    h.savePng(QStringLiteral("mascot_stage_effects"));
}

}  // namespace
}  // namespace tavirol
