pragma ComponentBehavior: Bound

import QtQuick

// A soft shadow under a rounded box, without a graphics effect: a few rounded rectangles,
// each a little larger and fainter, offset (downwards by default). Place it first, filling the box.
Item {
    id: shadow
    property real radius: 16
    property color color: "#10000000"
    property real offsetX: 0
    property real offsetY: 4
    property real blur: 8
    // How many rings draw it: more make a wide blur smoother, at the same overall darkness.
    property int steps: 4

    Repeater {
        model: shadow.steps
        delegate: Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / (2 * shadow.steps)
            x: shadow.offsetX - spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a * 2 / shadow.steps)
            opacity: 0.5
        }
    }
}
