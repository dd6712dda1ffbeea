/*
 * Computes how far a page's content is shifted and how opaque it is from route animation progress.
 * contentOffset and contentOpacity combine the clamped curves, and return the resting values 0 and
 * 1 when motion is off or a gesture runs.
 */
#include "features/onboarding/onboarding_slide_motion.h"

#include <algorithm>

namespace tavirol::OnboardingSlideMotion {

namespace {
double unitOf(double t) { return std::clamp(t, 0.0, 1.0); }

// easeOutCubic over the interval 0.3 to 1.0: 0 before it, 1 at its end.
double intervalEaseOutCubic(double t) {
    const double x = std::clamp((t - 0.3) / 0.7, 0.0, 1.0);
    const double inv = 1.0 - x;
    return 1.0 - inv * inv * inv;
}
}  // namespace

double incomingShift(double t) { return 0.15 * (1.0 - intervalEaseOutCubic(unitOf(t))); }
double outgoingShift(double t) { return -unitOf(t); }
double outgoingOpacity(double t) { return 1.0 - std::min(unitOf(t) / 0.45, 1.0); }

double contentOffset(double a, double s, bool motionOn, bool gestureInProgress, bool rightToLeft) {
    if (!motionOn || gestureInProgress) return 0.0;
    // At rest a is 1 and s is 0, so both terms vanish; a = 0 gives 0.15.
    const double offset = incomingShift(a) + outgoingShift(s);
    return rightToLeft ? -offset : offset;
}

double contentOpacity(double s, bool motionOn, bool gestureInProgress) {
    if (!motionOn || gestureInProgress) return 1.0;
    return outgoingOpacity(s);
}

}  // namespace tavirol::OnboardingSlideMotion
