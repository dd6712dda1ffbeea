/*
 * Keeps the state to draw in painter_ and asks for a repaint when it differs from drawn_, the copy
 * last painted. Time is measured from started_ rather than by counting ticks, so late ticks do not
 * slow the loop. restart() zeroes the time and leaves it to followMotionSetting() to start the
 * ticker or show the still moment; tick() then moves the time on.
 */
#include "features/home_widget/home_widget_guide_animation.h"

#include "base/time/clock.h"
#include "platform/reduced_motion.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"

#include <QPainter>

namespace tavirol {

namespace {
const DevLogger& guideAnimationLog() {
    static const DevLogger log(QStringLiteral("home-widget"));
    return log;
}
}  // namespace

HomeWidgetGuideAnimation::HomeWidgetGuideAnimation(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    ticker_.setInterval(kFrameMs);
    connect(&ticker_, &QTimer::timeout, this, &HomeWidgetGuideAnimation::tick);
    guarded(guideAnimationLog(), QStringLiteral("Following the motion setting"), [this] {
        if (reducedMotionPod.isBound())
            connect(reducedMotionPod.get().get(), &ReducedMotion::changed, this, [this] { followMotionSetting(); });
    });
    restart();
}

bool HomeWidgetGuideAnimation::reduced() const {
    return guarded(guideAnimationLog(), QStringLiteral("Reading the motion setting"),
                   [] { return reducedMotionPod.isBound() && reducedMotionPod().reduced(); }, false);
}

void HomeWidgetGuideAnimation::setStep(int step) {
    // Step 7 becomes 2, and if 2 already shows, the loop runs on undisturbed.
    step = std::clamp(step, 0, 2);
    if (step == painter_.step) return;
    painter_.step = step;
    emit stepChanged();
    restart();
}

void HomeWidgetGuideAnimation::restart() {
    const bool wasRunning = ticker_.isActive();
    ticker_.stop();
    painter_.t = 0;
    started_ = guarded(guideAnimationLog(), QStringLiteral("Reading the clock"), [] { return clockPod().now(); }, Instant{});
    followMotionSetting();
    // Needed when a running loop ends under reduced motion: the ticker was stopped above, so
    // followMotionSetting() saw no change to report.
    if (wasRunning != ticker_.isActive()) emit runningChanged();
}

void HomeWidgetGuideAnimation::followMotionSetting() {
    const bool wasRunning = ticker_.isActive();
    if (reduced()) {
        ticker_.stop();
        painter_.t = HomeWidgetGuidePainter::stillMoment(painter_.step);
    } else if (!ticker_.isActive()) {
        // Taking the start anew makes the loop begin at 0 instead of jumping ahead by the time
        // spent still.
        started_ = guarded(guideAnimationLog(), QStringLiteral("Reading the clock"), [] { return clockPod().now(); },
                           Instant{});
        painter_.t = 0;
        ticker_.start();
    }
    if (wasRunning != ticker_.isActive()) emit runningChanged();
    if (!drawnAny_ || drawn_.shouldRepaint(painter_)) update();
}

void HomeWidgetGuideAnimation::tick() {
    if (reduced()) return;
    const Instant now =
        guarded(guideAnimationLog(), QStringLiteral("Reading the clock"), [] { return clockPod().now(); }, started_);
    // In seconds: 1500000 microseconds after the start give 1.5. If the clock fails, now equals
    // started_ and the time is 0.
    painter_.t = static_cast<double>(now.micros - started_.micros) / Instant::kMicrosPerSecond;
    if (!drawnAny_ || drawn_.shouldRepaint(painter_)) update();
}

void HomeWidgetGuideAnimation::paint(QPainter* painter) {
    painter_.paint(*painter, size());
    // Until this first copy exists, drawn_ holds defaults that could match painter_, so drawnAny_
    // forces the first update.
    drawn_ = painter_;
    drawnAny_ = true;
}

}  // namespace tavirol
