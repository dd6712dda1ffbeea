import QtQuick
import Tavirol

// Moves the content of an onboarding page with its route: new content drifts in from the
// side, covered content slides away and fades (OnboardingSlideMotion holds the curves). Off
// outside an onboarding slide page, with reduced motion, and while a back swipe moves the
// page. The content fills this item.
Item {
    id: motion
    objectName: "onboardingContentMotion"
    default property alias content: holder.data
    // The page of the page stack that shows this content (found once it is placed).
    property var routePage: null
    readonly property bool motionOn: routePage !== null && routePage["transitionKind"] === "onboardingSlide" && !Motion.reduced
    readonly property real routeValue: routePage !== null ? routePage["routeAnimation"] : 1
    readonly property real secondaryValue: routePage !== null ? routePage["secondaryAnimation"] : 0
    readonly property bool gestureInProgress: routePage !== null && routePage["userGestureInProgress"] === true
    // the interface language writes right to left
    readonly property bool rightToLeft: Qt.locale(I18n.locale).textDirection === Qt.RightToLeft

    Component.onCompleted: {
        for (let p = motion.parent; p; p = p.parent) {
            if (p["routeAnimation"] !== undefined) {
                motion.routePage = p
                return
            }
        }
    }

    Item {
        id: holder
        objectName: "onboardingContentMotionHolder"
        width: motion.width
        height: motion.height
        x: OnboardingSlideMotion.contentOffset(motion.routeValue, motion.secondaryValue, motion.motionOn,
                                               motion.gestureInProgress, motion.rightToLeft) * width
        opacity: OnboardingSlideMotion.contentOpacity(motion.secondaryValue, motion.motionOn, motion.gestureInProgress)
    }
}
