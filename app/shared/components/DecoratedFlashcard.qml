import QtQuick
import Tavirol

// The frame of every lesson card: a full-width box with corners rounded 32, one soft shadow
// at `shadowOffsetY`, its content clipped to the same shape.
Item {
    id: frame
    objectName: "decoratedFlashcard"
    default property alias content: inner.data
    property color backgroundColor: Theme.colors.surfaceContainerHighest
    property real shadowOffsetY: 4

    Rectangle {
        x: 0
        y: frame.shadowOffsetY
        width: frame.width
        height: frame.height
        radius: 32
        color: Qt.rgba(0, 0, 0, 0.08)
    }
    Rectangle {
        id: inner
        anchors.fill: parent
        radius: 32
        color: frame.backgroundColor
        clip: true
    }
}
