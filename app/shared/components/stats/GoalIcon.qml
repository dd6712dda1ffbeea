import QtQuick

// The small drawings of the learning times, 24 × 24: a leaf ("eco"), blades of grass
// ("grass") and a tree ("nature").
Item {
    id: icon
    property string kind: "eco"
    property color color: "#3FA34D"
    implicitWidth: 24
    implicitHeight: 24

    Rectangle {
        visible: icon.kind === "eco"
        x: 5; y: 3; width: 14; height: 18
        radius: 7
        rotation: 40
        color: icon.color
    }
    Row {
        visible: icon.kind === "grass"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 3
        Rectangle { anchors.bottom: parent.bottom; width: 3; height: 12; radius: 1.5; rotation: -15; color: icon.color }
        Rectangle { anchors.bottom: parent.bottom; width: 3; height: 20; radius: 1.5; color: icon.color }
        Rectangle { anchors.bottom: parent.bottom; width: 3; height: 15; radius: 1.5; rotation: 15; color: icon.color }
    }
    Item {
        visible: icon.kind === "nature"
        anchors.fill: parent
        Rectangle { x: 4; y: 1; width: 16; height: 16; radius: 8; color: icon.color }
        Rectangle { x: 10.5; y: 14; width: 3; height: 9; radius: 1; color: icon.color }
    }
}
