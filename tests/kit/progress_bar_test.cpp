// The progress bar: the fraction is clamped, growth flashes green and a fall or a reported
// failure red, a controller without a bar does nothing; and the bar in its states.
#include "shared/components/progress_bar.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

using test::ScreenHarness;

// The max has to be checked before dividing: 0/0 has no usable result, and 5/-3 must give an empty
// bar. Only then does clamping turn 1.5 into 1 and -0.2 into 0.
TEST(ProgressBarStateTest, FractionIsClampedAndAnEmptyMaxIsEmpty) {
    struct Case {
        double value, max, expected;
    } cases[] = {
        {3, 10, 0.3}, {0, 10, 0}, {10, 10, 1}, {15, 10, 1},  // above max: full
        {-2, 10, 0},  {0, 0, 0},  {5, 0, 0},   {5, -3, 0},   // max 0 or less: empty
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(progressFraction(c.value, c.max), c.expected) << c.value << "/" << c.max;
}

TEST(ProgressBarStateTest, ChangesFlashByDirectionAndThenReturnToNeutral) {
    ProgressBarState bar;
    // A short flash keeps the wait below brief, yet it must outlast the checks made right after
    // the change.
    bar.setFlashMs(30);
    bar.setMax(10);
    bar.setValue(3);
    EXPECT_EQ(bar.transition(), ProgressBarTransition::neutral);  // the first value is held still
    EXPECT_FALSE(bar.flashing());

    bar.setValue(4);
    EXPECT_EQ(bar.transition(), ProgressBarTransition::success);
    EXPECT_TRUE(bar.flashing());
    // The flash ends through the event loop, which this wait keeps running; 5000 ms is only the
    // upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.flashing(); }, 5000));
    EXPECT_EQ(bar.transition(), ProgressBarTransition::neutral);

    bar.setValue(2);  // an undone answer
    EXPECT_EQ(bar.transition(), ProgressBarTransition::failure);
}

TEST(ProgressBarStateTest, TheControllerFlashesItsBarAndNothingOnceTheBarIsGone) {
    ProgressBarController controller;
    controller.triggerFailureAnimation();  // no bar: nothing
    {
        // The inner scope destroys the bar while its controller lives on, which is the case
        // checked after it.
        ProgressBarState bar;
        bar.setMax(10);
        bar.setValue(5);
        bar.setController(&controller);
        controller.triggerFailureAnimation();
        // The bar's first value leaves it neutral, so this failure can only come from the
        // controller; the value itself stays at 5.
        EXPECT_EQ(bar.transition(), ProgressBarTransition::failure);
        EXPECT_EQ(bar.value(), 5);
        EXPECT_TRUE(controller.attached());
    }
    // The controller must let go of a destroyed bar, or the next call would reach a dead object.
    EXPECT_FALSE(controller.attached());
    controller.triggerFailureAnimation();  // the bar is gone: nothing
}

class ProgressBarScreenTest : public test::TempDirTest {};

TEST_F(ProgressBarScreenTest, StatesAreDrawn) {
    ScreenHarness h(QSize(300, 260));
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    width: 300; height: 260
    color: Theme.pageBackground
    Column {
        x: 20; y: 16; width: 260; spacing: 18
        ProgressBar { objectName: "p30"; width: 260; value: 3; max: 10; label: "3/10" }
        ProgressBar { objectName: "pFull"; width: 260; value: 15; max: 10; label: "15/10"; barHeight: 12 }
        ProgressBar { objectName: "pEmpty"; width: 260; value: 4; max: 0; label: "4/0"; barHeight: 2 }
        ProgressBar { objectName: "pGrow"; width: 260; value: 3; max: 10; label: "growing" }
        ProgressBar { objectName: "pFail"; width: 260; value: 6; max: 10; label: "failed answer" }
    }
})")) << h.lastErrors().toStdString();
    // The search starts at the named bar because the fills of all the bars share one object name.
    auto fillWidth = [&](const char* bar) {
        return h.find(QString::fromUtf8(bar))->findChild<QQuickItem*>(QStringLiteral("progressFill"))->width();
    };
    // 3/10 of the 260 wide bar is 78; 15/10 is clamped to the full 260.
    EXPECT_DOUBLE_EQ(fillWidth("p30"), 78);
    EXPECT_DOUBLE_EQ(fillWidth("pFull"), 260);
    EXPECT_DOUBLE_EQ(fillWidth("pEmpty"), 0);

    // Raising the value of a bar already on screen starts its growth from 78 towards 260 × 0.4 =
    // 104.
    h.find(QStringLiteral("pGrow"))->setProperty("value", 4);
    // The QML item hands out its state object here, so a failure can be flashed without changing
    // the value.
    auto* failBar = h.find(QStringLiteral("pFail"))->property("logic").value<ProgressBarState*>();
    ASSERT_TRUE(failBar);
    failBar->flashFailure();
    EXPECT_TRUE(h.waitFor([&] { return fillWidth("pGrow") > 78; }));  // growing, mid-flash
    EXPECT_TRUE(h.savePng(QStringLiteral("progress_bar_states")).size() > 0);
    EXPECT_TRUE(h.waitFor([&] { return fillWidth("pGrow") == 104; }));
}

}  // namespace
}  // namespace tavirol
