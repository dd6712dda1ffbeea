import QtQuick
import Qt.labs.lottieqt
import Tavirol

// One lightning ring of the milestone: the ring animation in the ring's tint, breathing between
// base × (1 − pulse) and base × (1 + pulse) once per loop of the animation. It starts `delay` ms
// after the ring appears; an animation that does not load draws nothing. Under reduced motion
// the ring shows its first frame and stays still.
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
    // It gets its file only when the ring starts and then plays from its own first frame:
    // asking a player that has already drawn a frame to go back to frame 0 can leave it
    // waiting for a frame that never comes.
    readonly property size frame: MilestoneOverlayGeometry.animationSize(Assets.lottie("rewardingLightningCircle"))
    LottieAnimation {
        id: drawing
        anchors.centerIn: parent
        width: ring.frame.width
        height: ring.frame.height
        visible: drawing.status === LottieAnimation.Ready && ring.frame.width > 0
        source: ringStart.started || Motion.reduced
                ? MilestoneOverlayGeometry.tintedAnimation(Assets.lottie("rewardingLightningCircle"), ring.tint) : ""
        autoPlay: !Motion.reduced
        loops: LottieAnimation.Infinite
        scale: ring.width / Math.max(1, ring.frame.width) * ring.base
               * (1 + ring.pulse * Math.sin(2 * Math.PI * ring.phase - Math.PI / 2))
        onStatusChanged: {
            if (drawing.status === LottieAnimation.Ready && !Motion.reduced && !breath.running) {
                breath.duration = Math.max(1, drawing.getDuration(false));
                breath.start();
            }
        }
    }

    // Started once, `delay` ms after the ring appears.
    Timer {
        id: ringStart
        property bool started: false
        interval: Math.max(1, ring.delay)
        running: !Motion.reduced && !ringStart.started
        onTriggered: ringStart.started = true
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
