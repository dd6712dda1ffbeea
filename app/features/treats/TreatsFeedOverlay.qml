pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Over the room while the feeding moment plays: the treat flying in an arc to the mouth,
// the crumbs, then three hearts rising above the head. Takes no touches.
Item {
    id: overlay
    objectName: "treatsFeedOverlay"
    property real moment: 0
    property bool animate: true
    property point start: Qt.point(19, 284)
    property point mouth: Qt.point(0, 0)
    property point head: Qt.point(0, 0)
    enabled: false

    ImageAsset {
        readonly property real u: overlay.moment / 0.21
        readonly property real size: 30 + (16 - 30) * u
        visible: overlay.animate && overlay.moment < 0.21
        width: size
        height: size
        x: overlay.start.x + (overlay.mouth.x - overlay.start.x) * u - size / 2
        y: overlay.start.y + (overlay.mouth.y - overlay.start.y) * u - 104 * u * (1 - u) - size / 2
        rotation: 2.4 * 180 * u
        source: Assets.icon("treatStarPlain")
    }
    Repeater {
        model: [[-14, 10, -10, 0], [10, 14, 12, 0.1], [-2, 18, -2, 0.35], [16, 10, 16, 0.45]]
        delegate: Rectangle {
            required property var modelData
            readonly property real p: (overlay.moment - 0.225) / 0.315
            readonly property real c: Math.max(0, Math.min(1, (p - modelData[3]) / (1 - modelData[3])))
            visible: overlay.animate && overlay.moment >= 0.225 && overlay.moment < 0.54 && p >= modelData[3]
            width: 5
            height: 5
            radius: 2.5
            color: "#E9A93B"
            x: overlay.mouth.x + modelData[0] + modelData[2] * c - 2.5
            y: overlay.mouth.y + modelData[1] + 26 * c * c - 2.5
            opacity: 1 - c
        }
    }
    Repeater {
        model: [[-82, 46, 26, "#FE7254", 0], [60, 34, 20, "#FE7254", 0.15], [74, 76, 16, "#FF9C86", 0.3]]
        delegate: TreatsHeart {
            required property var modelData
            objectName: "treatsFeedHeart"
            readonly property real p: (overlay.moment - 0.54) / 0.46
            readonly property real c: Math.max(0, Math.min(1, (p - modelData[4]) / (1 - modelData[4])))
            visible: overlay.moment >= 0.54 && p >= modelData[4]
            width: modelData[2]
            height: modelData[2]
            color: modelData[3]
            x: overlay.head.x + modelData[0]
            y: overlay.head.y + modelData[1] - (overlay.animate ? 40 * c : 0)
            scale: overlay.animate ? 0.5 + 0.6 * Math.min(3 * c, 1) : 1
            opacity: c < 0.2 ? c / 0.2 : 1 - (c - 0.2) / 0.8
        }
    }
}
