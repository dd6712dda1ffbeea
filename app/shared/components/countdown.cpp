/*
 * Works out marquee timing and drives a countdown from a repeating timer. The remaining time is
 * held in whole microseconds, and start() arms the timer.
 */
#include "shared/components/countdown.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

MarqueeRound marqueeRound(double textWidth, double boxWidth) {
    MarqueeRound r;
    // The negated comparison also treats a NaN width as fitting.
    if (!(textWidth > boxWidth)) return r;
    r.needsScroll = true;
    r.distance = textWidth + 16;
    // A text 100 wide in a box of 80 travels 116 and takes 5452 ms.
    r.scrollMs = static_cast<int>(std::trunc(r.distance * 47));
    return r;
}

CountdownState::CountdownState(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &CountdownState::tick);
}

void CountdownState::setSeconds(int seconds) {
    if (seconds == seconds_ && started_) return;
    seconds_ = seconds;
    // A new value resets the remaining time; a finished countdown is not started again.
    remainingUs_ = std::max<qint64>(0, static_cast<qint64>(seconds) * 1'000'000);
    emit secondsChanged();
    emit remainingChanged();
}

void CountdownState::setTickMs(int ms) {
    if (ms == tickMs_) return;
    tickMs_ = ms;
    emit tickMsChanged();
}

void CountdownState::start() {
    started_ = true;
    timer_.stop();
    if (remainingUs_ > 0) {
        timer_.start(tickMs_);
    } else if (!finished_) {
        finished_ = true;
        emit remainingChanged();
        emit finished();
    }
}

void CountdownState::tick() {
    if (remainingUs_ > 0) {
        finished_ = false;
        // Each tick removes a full second whatever the interval. From 2, the ticks show 1 and 0,
        // and the third one stops the timer and reports the end.
        remainingUs_ = std::max<qint64>(0, remainingUs_ - 1'000'000);
        emit remainingChanged();
        return;
    }
    timer_.stop();
    finished_ = true;
    emit remainingChanged();
    emit finished();
}

}  // namespace tavirol
