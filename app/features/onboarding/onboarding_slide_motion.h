#pragma once
// The horizontal motion of an onboarding page's content while its route animates: new
// content drifts in from 15 % of its width towards the end of the line after the first 30 %
// of the animation; covered content slides a full width the other way and is gone at 45 %.
// OnboardingContentMotion.qml applies it; QML reaches the curves through the singleton.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

namespace OnboardingSlideMotion {
// Offset of the incoming page's content, in widths: 0.15 × (1 − easeOutCubic on 0.3…1).
double incomingShift(double t);
// Offset of covered content: −t.
double outgoingShift(double t);
// Opacity of covered content: 1 − min(t / 0.45, 1).
double outgoingOpacity(double t);
// The content's offset for the route's animation `a` and the secondary animation `s`:
// 0 when the motion is off or a back gesture runs; negated in right-to-left text.
double contentOffset(double a, double s, bool motionOn, bool gestureInProgress, bool rightToLeft);
double contentOpacity(double s, bool motionOn, bool gestureInProgress);
}  // namespace OnboardingSlideMotion

class OnboardingSlideMotionQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OnboardingSlideMotion)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE double contentOffset(double a, double s, bool motionOn, bool gestureInProgress, bool rightToLeft) const {
        return OnboardingSlideMotion::contentOffset(a, s, motionOn, gestureInProgress, rightToLeft);
    }
    Q_INVOKABLE double contentOpacity(double s, bool motionOn, bool gestureInProgress) const {
        return OnboardingSlideMotion::contentOpacity(s, motionOn, gestureInProgress);
    }
};

}  // namespace tavirol
