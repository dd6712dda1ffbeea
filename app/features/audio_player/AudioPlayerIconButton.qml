import QtQuick
import Tavirol

// A round button of the player's control row: an icon asset and an action.
Item {
    id: button
    property string icon
    property real size: 40
    property real iconSize: 32
    signal tapped()
    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.pressed ? Theme.withOpacity(Theme.colors.onSurface, 0.08) : "transparent"
    }
    Image {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        sourceSize.width: button.iconSize
        sourceSize.height: button.iconSize
        source: Assets.icon(button.icon)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
