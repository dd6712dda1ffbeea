import QtQuick
import QtQuick.Shapes
import Tavirol

// The three summary chip icons, drawn in a 20 × 20 box in their colour: an outlined flag,
// a bordered star and a rounded clock.
Item {
    id: icon
    property string kind: "flag"   // "flag", "star" or "clock"
    property color color: "black"
    implicitWidth: 20
    implicitHeight: 20

    Shape {
        anchors.fill: parent
        visible: icon.kind === "flag"
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 1.8
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 5; startY: 18
            PathLine { x: 5; y: 3 }
            PathLine { x: 16; y: 3 }
            PathLine { x: 13; y: 7 }
            PathLine { x: 16; y: 11 }
            PathLine { x: 5; y: 11 }
        }
    }
    Shape {
        anchors.fill: parent
        visible: icon.kind === "star"
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 1.6
            fillColor: Theme.withOpacity(icon.color, 0.25)
            joinStyle: ShapePath.RoundJoin
            startX: 10; startY: 2
            PathLine { x: 12.4; y: 7.2 }
            PathLine { x: 18; y: 7.8 }
            PathLine { x: 13.8; y: 11.6 }
            PathLine { x: 15; y: 17.2 }
            PathLine { x: 10; y: 14.4 }
            PathLine { x: 5; y: 17.2 }
            PathLine { x: 6.2; y: 11.6 }
            PathLine { x: 2; y: 7.8 }
            PathLine { x: 7.6; y: 7.2 }
            PathLine { x: 10; y: 2 }
        }
    }
    Item {
        anchors.fill: parent
        visible: icon.kind === "clock"
        Rectangle {
            anchors.centerIn: parent
            width: 16
            height: 16
            radius: 8
            color: "transparent"
            border.color: icon.color
            border.width: 1.8
        }
        Rectangle { x: 9.1; y: 5; width: 1.8; height: 5.8; radius: 0.9; color: icon.color }
        Rectangle { x: 9.1; y: 9.1; width: 4.4; height: 1.8; radius: 0.9; color: icon.color }
    }
}
