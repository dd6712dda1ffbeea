import QtQuick
import Tavirol

// An icon button of the lesson screen: the icon at full strength when enabled, at 30 % when
// not (then it takes no press).
Item {
    id: button
    property string icon
    property real iconSize: 32
    signal clicked()
    implicitWidth: 48
    implicitHeight: 48
    opacity: button.enabled ? 1 : 0.3

    Image {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        sourceSize.width: button.iconSize
        sourceSize.height: button.iconSize
        source: Assets.icon(button.icon)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
