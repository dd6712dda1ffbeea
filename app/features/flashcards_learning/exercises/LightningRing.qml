import QtQuick
import Qt.labs.lottieqt
import Tavirol

// One lightning ring of the milestone: the ring animation in the ring's tint, breathing between
// base × (1 − pulse) and base × (1 + pulse) once per loop of the animation. It starts `delay` ms
// after the animation has loaded; one that does not load draws nothing.
Item {
    id: ring
    objectName: "milestoneRing"
    property color tint: "#2F54E2"
    property real base: 1
    property real pulse: 0.1
    property int delay: 0
    property real phase: 0
    readonly property bool started: ringStart.started

    enabled: false

    // The player draws at the animation's own size: centred, and scaled to the ring's box.
    readonly property size frame: MilestoneOverlayGeometry.animationSize(Assets.lottie("rewardingLightningCircle"))
    LottieAnimation {
        id: drawing
        anchors.centerIn: parent
        width: ring.frame.width
        height: ring.frame.height
        visible: drawing.status === LottieAnimation.Ready && ring.frame.width > 0
        source: MilestoneOverlayGeometry.tintedAnimation(Assets.lottie("rewardingLightningCircle"), ring.tint)
        autoPlay: false
        loops: LottieAnimation.Infinite
        scale: ring.width / Math.max(1, ring.frame.width) * ring.base
               * (1 + ring.pulse * Math.sin(2 * Math.PI * ring.phase - Math.PI / 2))
        onStatusChanged: {
            if (drawing.status === LottieAnimation.Ready)
                ringStart.arm();
        }
        Component.onCompleted: {
            if (drawing.status === LottieAnimation.Ready)
                ringStart.arm();
        }
    }

    // Started once: after `delay`, the drawing and the breathing run together, repeating.
    Timer {
        id: ringStart
        property bool started: false
        function arm() {
            if (ringStart.started || ringStart.running || Motion.reduced)
                return;
            breath.duration = Math.max(1, drawing.getDuration(false));
            ringStart.interval = Math.max(1, ring.delay);
            ringStart.start();
        }
        onTriggered: {
            ringStart.started = true;
            drawing.gotoAndPlay(0);
            breath.start();
        }
    }
    NumberAnimation {
        id: breath
        target: ring
        property: "phase"
        from: 0
        to: 1
        loops: Animation.Infinite
    }
}
