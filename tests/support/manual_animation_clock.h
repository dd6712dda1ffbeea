#pragma once
// The clock of every Qt Quick animation of the thread, moved by hand: while it is installed
// animations, behaviours and transitions advance only when the test calls advanceBy, so a
// test can read positions and opacities at set moments of an animation.
//
//   ManualAnimationClock clock;     // before the animation starts
//   ... start the animation, then let the event loop turn (QCoreApplication::processEvents)
//   clock.advanceBy(125);           // every running animation is now 125 ms further
//
// Removed again when it goes out of scope; animations then run on the real clock.
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

namespace tavirol::test {

class ManualAnimationClock final : public QAnimationDriver {
public:
    // An endless animation keeps the clock running: were every animation but paused ones
    // left, Qt would stop the clock and let the wall clock's time in on its next start.
    ManualAnimationClock() {
        install();
        keepRunning_.setStartValue(0.0);
        keepRunning_.setEndValue(1.0);
        keepRunning_.setDuration(1000);
        keepRunning_.setLoopCount(-1);
        keepRunning_.start();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    ~ManualAnimationClock() override {
        keepRunning_.stop();
        uninstall();
    }
    ManualAnimationClock(const ManualAnimationClock&) = delete;
    ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

    qint64 elapsed() const override { return now_; }

    // Lets the animations started meanwhile join (their start is queued), then moves the
    // clock on by `ms` and advances every running animation by as much.
    void advanceBy(qint64 ms) {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        now_ += ms;
        advance();
    }

protected:
    void start() override {
        now_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
    QVariantAnimation keepRunning_;
};

}  // namespace tavirol::test
