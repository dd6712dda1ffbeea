import QtQuick
import Tavirol

// A pressable card surface: while pressed it shrinks to 0.95 (400 ms, decelerating),
// lifts with a soft shadow, and shows a gradient from transparent to the highlight colour.
Item {
    id: ink
    objectName: "inkWrapper"
    property color backgroundColor: "transparent"
    property color highlightColor: "transparent"
    property real radius: 16
    default property alias content: inner.data
    readonly property bool pressed: touch.pressed
    signal tapped()
    implicitWidth: inner.childrenRect.width
    implicitHeight: inner.childrenRect.height
    scale: pressed ? 0.95 : 1.0
    Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }

    SoftShadow {
        anchors.fill: parent
        radius: 20
        color: Theme.withOpacity(Theme.colors.onSurface, 0.4)
        offsetY: 1
        blur: 4
        opacity: ink.pressed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            objectName: "inkHighlight"
            anchors.fill: parent
            radius: ink.radius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: ink.pressed ? ink.highlightColor : "transparent" }
            }
        }
        Item {
            id: inner
            anchors.fill: parent
        }
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: ink.tapped()
    }
}
