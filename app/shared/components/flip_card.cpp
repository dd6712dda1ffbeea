/*
 * Turns a two-sided card and scales it for presses and landings. The math functions map progress
 * from 0 to 1 onto angles and scales, and the state object feeds them from three animations: turn,
 * press and bounce. A tap runs the press back and calls toggle(), which moves the turn towards the
 * other side. When the turn completes, turnFinished() changes the showing side, reports it and
 * starts the bounce.
 */
#include "shared/components/flip_card.h"

#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirol {

namespace FlipCardMath {

namespace {
constexpr double kHalfPi = std::numbers::pi / 2;
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

double frontAngle(double t) {
    t = clamp01(t);
    // The front is edge-on for the whole second half. Before that it speeds up: at t = 0.25 the
    // eased value is 0.125, which is 11.25 degrees.
    if (t >= 0.5) return kHalfPi;
    static const QEasingCurve easeIn(QEasingCurve::InCubic);
    return easeIn.valueForProgress(t * 2) * kHalfPi;
}

double backAngle(double t) {
    t = clamp01(t);
    if (t <= 0.5) return kHalfPi;
    static const QEasingCurve easeOut(QEasingCurve::OutCubic);
    // The back swings from -90 degrees to 0 and slows down as it lands. At t = 0.75 the eased
    // value is 0.875, giving -11.25 degrees.
    return -kHalfPi + easeOut.valueForProgress((t - 0.5) * 2) * kHalfPi;
}

double bounceScale(double p) {
    static constexpr double kStops[] = {1.0, 1.1, 0.975, 1.025, 1.0};
    p = clamp01(p);
    // Without this return, p = 1 would give part 4 and read past the last stop.
    if (p >= 1) return 1.0;
    const double at = p * 4;
    const int part = static_cast<int>(at);
    const double f = at - part;
    // Interpolates between neighbouring stops: p = 0.3 gives at = 1.2, so the scale is a fifth of
    // the way from 1.1 to 0.975, or 1.075.
    return kStops[part] + (kStops[part + 1] - kStops[part]) * f;
}

double pressScale(double p) {
    // Fast at the start, long soft landing.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.08, 0.82), QPointF(0.17, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    // A full press shrinks the card to 0.95.
    return 1.0 - 0.05 * curve.valueForProgress(clamp01(p));
}

}  // namespace FlipCardMath

FlipCardState::FlipCardState(QObject* parent) : QObject(parent) {
    turnAnimation_.setStartValue(0.0);
    turnAnimation_.setEndValue(1.0);
    connect(&turnAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turn_ = v.toDouble();
        emit geometryChanged();
    });
    // Stopping a turn halfway does not emit finished, so an interrupted turn leaves the showing
    // side unchanged.
    connect(&turnAnimation_, &QAbstractAnimation::finished, this, &FlipCardState::turnFinished);
    connect(&pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pressProgress_ = v.toDouble();
        press_ = FlipCardMath::pressScale(pressProgress_);
        emit geometryChanged();
    });
    bounceAnimation_.setStartValue(0.0);
    bounceAnimation_.setEndValue(1.0);
    bounceAnimation_.setDuration(kBounceMs);
    connect(&bounceAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        bounce_ = FlipCardMath::bounceScale(v.toDouble());
        emit geometryChanged();
    });
}

void FlipCardState::setSide(const QString& side) {
    if (side == side_) return;
    side_ = side;
    emit sideChanged();
    // The side places the card only until the component is complete. Later changes are stored and
    // signalled but do not turn it. Any value other than "back" means the front.
    if (!created_) {
        frontShows_ = side_ != QLatin1String("back");
        turn_ = frontShows_ ? 0.0 : 1.0;
        emit frontShowsChanged();
        emit geometryChanged();
    }
}

void FlipCardState::componentComplete() { created_ = true; }

double FlipCardState::frontAngleDegrees() const { return FlipCardMath::frontAngle(turn_) * 180.0 / std::numbers::pi; }
double FlipCardState::backAngleDegrees() const { return FlipCardMath::backAngle(turn_) * 180.0 / std::numbers::pi; }
bool FlipCardState::turning() const { return turnAnimation_.state() == QAbstractAnimation::Running; }

void FlipCardState::runPress(bool forward, int durationMs) {
    pressAnimation_.stop();
    const double target = forward ? 1.0 : 0.0;
    const double distance = std::abs(target - pressProgress_);
    if (instant_ || distance <= 0 || durationMs <= 0) {
        pressProgress_ = target;
        press_ = FlipCardMath::pressScale(target);
        emit geometryChanged();
        return;
    }
    pressAnimation_.setStartValue(pressProgress_);
    pressAnimation_.setEndValue(target);
    // The time shrinks with the distance left: releasing at progress 0.4 with 200 ms for a full
    // return takes 80 ms. The minimum of 1 keeps a short remainder from rounding to zero.
    pressAnimation_.setDuration(std::max(1, static_cast<int>(durationMs * distance)));
    pressAnimation_.start();
}

void FlipCardState::tapDown() { runPress(true, kPressMs); }

void FlipCardState::tapCancel() { runPress(false, pressReturnMs_); }

void FlipCardState::tapUp() {
    pressReturnMs_ = kPressReturnMs;
    runPress(false, pressReturnMs_);
    toggle();
}

void FlipCardState::toggle() {
    if (flipDisabled_) {
        emit tappedWhileDisabled();
        return;
    }
    emit flipStarted();
    // The showing side changes only when a turn ends, so a toggle during a turn keeps the same
    // target and does not reverse the card.
    turnFromFront_ = frontShows_;
    const double target = turnFromFront_ ? 1.0 : 0.0;
    turnAnimation_.stop();
    const double distance = std::abs(target - turn_);
    if (instant_ || distance <= 0 || speed_ <= 0) {
        turn_ = target;
        emit geometryChanged();
        // No animation runs on this path, so the end of the turn has to be reported by hand.
        turnFinished();
        return;
    }
    // Runs from where the card stands, at the pace of a whole turn in `speed` ms.
    turnAnimation_.setStartValue(turn_);
    turnAnimation_.setEndValue(target);
    // With a speed of 600, a card standing at 0.4 and bound for 1 needs 360 ms.
    turnAnimation_.setDuration(std::max(1, static_cast<int>(speed_ * distance)));
    turnAnimation_.start();
    emit geometryChanged();
}

void FlipCardState::turnFinished() {
    // The side is updated before the signals go out, so their handlers already read the new one.
    frontShows_ = !turnFromFront_;
    emit frontShowsChanged();
    emit geometryChanged();
    emit flipDone(frontShows_);
    bounceAnimation_.stop();
    if (instant_) {
        // Clears any scale left by a bounce that was stopped midway.
        bounce_ = 1;
        emit geometryChanged();
        return;
    }
    bounceAnimation_.start();
}

}  // namespace tavirol
