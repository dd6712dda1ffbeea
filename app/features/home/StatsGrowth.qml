import QtQuick
import Tavirol

// The entry animation of a statistics card: 0 to 1 over 700 ms on an ease-out cubic curve,
// once, when the card is created; 1 at once with reduced motion.
QtObject {
    id: growth
    property real value: Motion.reduced ? 1 : 0
    property NumberAnimation animation: NumberAnimation {
        target: growth
        property: "value"
        from: 0
        to: 1
        duration: 700
        easing.type: Easing.OutCubic
    }
    Component.onCompleted: {
        if (!Motion.reduced)
            growth.animation.start();
    }
}
