pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Stars that burst outwards from one centre after a delay: each moves out to its place on
// one of three rings, grows, turns half a turn and fades over 900 ms. Nothing, and no
// space, under reduced motion.
Item {
    id: ring
    objectName: "treatsStarRing"
    property int count: 8
    property real radius: 70
    property real starSize: 14
    property int delay: 0
    property real t: 0
    visible: !Motion.reduced
    width: 0
    height: 0

    SequentialAnimation {
        running: !Motion.reduced
        PauseAnimation { duration: ring.delay }
        NumberAnimation { target: ring; property: "t"; from: 0; to: 1; duration: 900; easing.type: Easing.OutCubic }
    }
    Repeater {
        model: Motion.reduced ? 0 : ring.count
        delegate: ImageAsset {
            required property int index
            readonly property point offset: TreatsViews.starRingOffset(index, ring.count, ring.radius)
            width: ring.starSize
            height: ring.starSize
            x: offset.x * ring.t - width / 2
            y: offset.y * ring.t - height / 2
            scale: 0.4 + 0.6 * ring.t
            rotation: ring.t * 180
            opacity: ring.t <= 0 ? 0 : (ring.t < 0.6 ? 1 : Math.max(0, 1 - (ring.t - 0.6) / 0.4))
            source: Assets.icon("treatStarPlain")
        }
    }
}
