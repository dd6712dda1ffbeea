// Haptics honour the vibration switch, also between the two impacts of the error pattern.
#include "shared/helpers/app_haptics.h"
#include "shared/stores/feedback_switches.h"
#include "support/fake_haptics.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// Runs the calls of AppHaptics against a fake platform that records each impact by name. SetUp
// puts the fake into hapticsPod before the body of a test, so whatever appHaptics lets through
// ends up in haptics->calls. The tests flip vibrationOnPod and compare the recorded list, and the
// 20 ms handed to appHaptics keep the error pattern short.
class AppHapticsTest : public ::testing::Test {
protected:
    void SetUp() override { hapticsPod.overrideWith(haptics); }
    std::shared_ptr<test::FakeHaptics> haptics = std::make_shared<test::FakeHaptics>();
    AppHaptics appHaptics{std::chrono::milliseconds(20)};
};

TEST_F(AppHapticsTest, EachCallReachesThePlatformOnlyWhileVibrationIsOn) {
    test::runTask(appHaptics.lightImpact());
    test::runTask(appHaptics.mediumImpact());
    test::runTask(appHaptics.heavyImpact());
    test::runTask(appHaptics.selectionClick());
    test::runTask(appHaptics.error());
    // error() accounts for the last two entries, so five calls leave six records.
    EXPECT_EQ(haptics->calls, (QStringList{"light", "medium", "heavy", "selection", "medium", "medium"}));

    haptics->calls.clear();
    vibrationOnPod().set(false);
    test::runTask(appHaptics.lightImpact());
    test::runTask(appHaptics.heavyImpact());
    test::runTask(appHaptics.selectionClick());
    test::runTask(appHaptics.error());
    EXPECT_TRUE(haptics->calls.isEmpty()) << haptics->calls.join(",").toStdString();
}

TEST_F(AppHapticsTest, TurningVibrationOffDuringTheErrorPauseSkipsTheSecondImpact) {
    auto task = appHaptics.error();
    EXPECT_EQ(haptics->calls, QStringList{"medium"});  // the first impact at once
    // The timer can fire only once runTask runs the event loop, and its 5 ms end well before the
    // 20 ms pause does.
    QTimer::singleShot(5, [] { vibrationOnPod().set(false); });
    test::runTask(std::move(task));
    EXPECT_EQ(haptics->calls, QStringList{"medium"});
}

}  // namespace
}  // namespace tavirol
