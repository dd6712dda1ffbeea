/*
 * Works out how full a bar is and runs a short flash when its value changes or a controller asks
 * for one. setValue and the controller both end in flash, which sets the transition and starts a
 * single-shot timer whose timeout returns it to neutral. Bar and controller point at each other,
 * so setController and the destructor detach the old link to keep both sides in step.
 */
#include "shared/components/progress_bar.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

double progressFraction(double value, double max) {
    const double f = value / max;
    // A max of 0 gives infinity or NaN, caught by the first test. The second is still needed for
    // two negatives: -3 / -4 is a finite 0.75.
    if (!std::isfinite(f) || max <= 0) return 0.0;
    return std::clamp(f, 0.0, 1.0);
}

void ProgressBarController::triggerFailureAnimation() {
    if (bar_) bar_->flashFailure();
}

void ProgressBarController::attach(ProgressBarState* bar) { bar_ = bar; }

// Clears the link only if it still points to this bar, so an old bar leaving late cannot cut off
// one attached after it.
void ProgressBarController::detach(ProgressBarState* bar) {
    if (bar_ == bar) bar_ = nullptr;
}

ProgressBarState::ProgressBarState(QObject* parent) : QObject(parent) {
    flashTimer_.setSingleShot(true);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        // A single-shot timer is already inactive when it fires, so `flashing` reads false once
        // the signal goes out.
        transition_ = ProgressBarTransition::neutral;
        emit flashChanged();
    });
}

ProgressBarState::~ProgressBarState() {
    if (controller_) controller_->detach(this);
}

void ProgressBarState::setValue(int value) {
    // valueSet_ lets a first value of 0 through, although it equals the default; otherwise the
    // next change would count as the first and not flash.
    if (valueSet_ && value == value_) return;
    const int previous = value_;
    const bool first = !valueSet_;
    valueSet_ = true;
    value_ = value;
    emit valueChanged();
    // The first value is held still; later changes flash.
    if (!first) flash(previous < value ? ProgressBarTransition::success : ProgressBarTransition::failure);
}

void ProgressBarState::setMax(int max) {
    if (max == max_) return;
    max_ = max;
    emit maxChanged();
}

void ProgressBarState::setController(ProgressBarController* controller) {
    if (controller == controller_) return;
    if (controller_) controller_->detach(this);
    controller_ = controller;
    if (controller_) controller_->attach(this);
    emit controllerChanged();
}

QString ProgressBarState::transitionName() const {
    switch (transition_) {
        case ProgressBarTransition::success: return QStringLiteral("success");
        case ProgressBarTransition::failure: return QStringLiteral("failure");
        case ProgressBarTransition::neutral: return QStringLiteral("neutral");
    }
    return QStringLiteral("neutral");
}

// Takes effect at the next flash; one already running keeps its old length.
void ProgressBarState::setFlashMs(int ms) {
    if (ms == flashMs_) return;
    flashMs_ = ms;
    emit flashMsChanged();
}

void ProgressBarState::flashFailure() { flash(ProgressBarTransition::failure); }

void ProgressBarState::flash(ProgressBarTransition t) {
    transition_ = t;
    // Started before the signal, so listeners read `flashing` as true. A change during a flash
    // restarts it: at 800 ms, a second change after 500 ms ends it at 1300 ms.
    flashTimer_.start(flashMs_);
    emit flashChanged();
}

}  // namespace tavirol
