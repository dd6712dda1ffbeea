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
    readonly property size frame: MilestoneOverlayGeometry.animationSize(Assets.lottie("rewardingLightningCircle"))
    readonly property url tintedSource: MilestoneOverlayGeometry.tintedAnimation(Assets.lottie("rewardingLightningCircle"), ring.tint)

    // A player is made once the ring starts and plays from its own first frame: asking a
    // player that has already drawn a frame to go back to frame 0 can leave it waiting for
    // a frame that never comes.
    Loader {
        id: drawingLoader
        anchors.centerIn: parent
        active: ringStart.started || Motion.reduced
        sourceComponent: LottieAnimation {
            id: drawing
            width: ring.frame.width
            height: ring.frame.height
            visible: drawing.status === LottieAnimation.Ready && ring.frame.width > 0
            source: ring.tintedSource
            autoPlay: !Motion.reduced
            loops: LottieAnimation.Infinite
            scale: ring.width / Math.max(1, ring.frame.width) * ring.base
                   * (1 + ring.pulse * Math.sin(2 * Math.PI * ring.phase - Math.PI / 2))
            onStatusChanged: {
                if (drawing.status === LottieAnimation.Ready)
                    ring.breathe(drawing.getDuration(false));
            }
            Component.onCompleted: {
                if (drawing.status === LottieAnimation.Ready)
                    ring.breathe(drawing.getDuration(false));
            }
        }
    }

    function breathe(duration: real) {
        if (Motion.reduced || breath.running)
            return;
        breath.duration = Math.max(1, duration);
        breath.start();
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
