// Countdown and marquee timing: a countdown shows every whole second down to 0 and finishes
// one tick later; one created empty finishes at once, once; the marquee's round.
#include "shared/components/countdown.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

TEST(CountdownStateTest, ShowsEachSecondAndFinishesOneTickAfterZero) {
    CountdownState countdown;
    countdown.setTickMs(20);
    countdown.setSeconds(3);
    QList<double> shown{countdown.remainingSeconds()};
    int shownWhenFinished = -1;
    QObject::connect(&countdown, &CountdownState::remainingChanged, [&] {
        if (!countdown.isFinished()) shown << countdown.remainingSeconds();
    });
    QObject::connect(&countdown, &CountdownState::finished, [&] { shownWhenFinished = shown.size(); });
    QSignalSpy finished(&countdown, &CountdownState::finished);
    countdown.start();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(shown, (QList<double>{3, 2, 1, 0}));
    EXPECT_EQ(shownWhenFinished, 4);  // the tick after 0 was shown
    EXPECT_FALSE(countdown.isTicking());  // nothing more can come
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);  // and never again
}

TEST(CountdownStateTest, EmptyCountdownsFinishAtOnceAndOnce) {
    for (int seconds : {0, -5}) {
        CountdownState countdown;
        countdown.setTickMs(10);
        countdown.setSeconds(seconds);
        QSignalSpy finished(&countdown, &CountdownState::finished);
        countdown.start();
        EXPECT_EQ(finished.count(), 1) << seconds;
        EXPECT_EQ(countdown.remainingUs(), 0);
        countdown.start();  // started again with nothing left
        EXPECT_FALSE(countdown.isTicking()) << seconds;  // nothing more can come
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1) << seconds;
    }
}

TEST(CountdownStateTest, NewSecondsResetTheTimeButDoNotRestartAFinishedCountdown) {
    CountdownState countdown;
    countdown.setTickMs(10);
    countdown.setSeconds(0);
    countdown.start();
    ASSERT_TRUE(countdown.isFinished());
    countdown.setSeconds(5);
    EXPECT_DOUBLE_EQ(countdown.remainingSeconds(), 5);
    EXPECT_FALSE(countdown.isTicking());  // the time cannot move
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(countdown.remainingSeconds(), 5);  // stays still
}

TEST(MarqueeTimingTest, RoundOfAWideTextAndNoneForOneThatFits) {
    const MarqueeRound wide = marqueeRound(200, 150);
    EXPECT_TRUE(wide.needsScroll);
    EXPECT_DOUBLE_EQ(wide.distance, 216);
    EXPECT_EQ(wide.scrollMs, 10152);
    EXPECT_EQ(wide.pauseMs, 1000);
    EXPECT_EQ(wide.roundMs(), 12152);
    EXPECT_EQ(marqueeRound(100.5, 90).scrollMs, 5475);  // 116.5 × 47 = 5475.5, cut to a whole number
    for (const auto& [text, box] : {std::pair{150.0, 150.0}, std::pair{10.0, 150.0}, std::pair{0.0, 0.0}})
        EXPECT_FALSE(marqueeRound(text, box).needsScroll) << text << " in " << box;
}

}  // namespace
}  // namespace tavirol
