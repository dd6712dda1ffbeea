import QtQuick

// The label of the widget's buttons: a symbol in the accent colour, centred in a 28-point
// circle of the button-circle colour.
Item {
    id: icon

    required property string systemName
    required property color symbolColor
    required property color circleColor
    property string label
    signal tapped()

    implicitWidth: 28
    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: icon.label

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: icon.circleColor
    }
    Image {
        anchors.centerIn: parent
        width: 13
        height: 13
        sourceSize.width: 39
        sourceSize.height: 39
        fillMode: Image.PreserveAspectFit
        smooth: true
        source: "image://symbol/" + icon.systemName + "?" + icon.symbolColor
    }
    MouseArea {
        anchors.fill: parent
        onClicked: icon.tapped()
    }
}
