import QtQuick
import Tavirol

// The whole screen tinted by the drag: light green or red growing to 70 %, and past the
// threshold the strong colour spreading from the centre over 200 ms.
Rectangle {
    id: background
    objectName: "flashcardsStackBackground"
    required property FlashcardsStackState dragState
    color: Theme.pageBackground

    Rectangle {
        anchors.fill: parent
        color: background.dragState.tint
    }
    Rectangle {
        id: spread
        objectName: "flashcardsStackEdge"
        readonly property real full: Math.min(background.width, background.height) * 1.75
        property real grow: background.dragState.hasEdge ? 1 : 0
        Behavior on grow { enabled: !Motion.reduced; NumberAnimation { duration: 200 } }
        anchors.centerIn: parent
        width: spread.full * spread.grow
        height: width
        radius: width / 2
        opacity: 0.55
        gradient: Gradient {
            GradientStop { position: 0.0; color: background.dragState.edgeColor }
            GradientStop { position: 1.0; color: background.dragState.tint }
        }
    }
}
