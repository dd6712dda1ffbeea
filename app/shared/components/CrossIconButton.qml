import QtQuick
import QtQuick.Shapes
import Tavirol

// The close cross, tinted by default with the on-primary colour at 50 %.
Item {
    id: button
    objectName: "crossIconButton"
    property color tint: Theme.withOpacity(Theme.colors.onPrimary, 0.5)
    signal clicked()
    implicitWidth: 48
    implicitHeight: 48

    Shape {
        anchors.centerIn: parent
        width: 32
        height: 32
        ShapePath {
            strokeColor: button.tint
            strokeWidth: 2.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 9; startY: 9
            PathLine { x: 23; y: 23 }
            PathMove { x: 23; y: 9 }
            PathLine { x: 9; y: 23 }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
