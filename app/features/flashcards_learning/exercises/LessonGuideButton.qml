import QtQuick
import Tavirol

// The lesson's guide button: a rounded help outline, 22 in a 40 by 40 box; hidden, it keeps
// its place.
Item {
    id: button
    objectName: "lessonGuideButton"
    property bool shown: true
    signal clicked()
    implicitWidth: 40
    implicitHeight: 40
    opacity: !button.shown ? 0 : button.enabled ? 1 : 0.3

    Rectangle {
        anchors.centerIn: parent
        width: 22
        height: 22
        radius: 11
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.onBackground
        Text {
            anchors.centerIn: parent
            text: "?"
            font.family: Theme.texts.labelLarge.font.family
            font.pixelSize: 14
            font.weight: Font.Bold
            color: Theme.colors.onBackground
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: button.shown
        onClicked: button.clicked()
    }
}
