pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// Fills its space with the colour at 80 % and shows the loading animation in the centre.
// Until the animation asset exists, three pulsing dots stand in for it.
Rectangle {
    id: loading
    objectName: "loading"
    property color backgroundColor: Theme.colors.surface
    property real size: 200
    color: Theme.withOpacity(backgroundColor, 0.8)

    Row {
        objectName: "loadingAnimation"
        anchors.centerIn: parent
        width: loading.size
        height: loading.size / 4
        spacing: loading.size / 8
        leftPadding: (width - 3 * height / 2 - 2 * spacing) / 2
        Repeater {
            model: 3
            delegate: Rectangle {
                id: dot
                required property int index
                anchors.verticalCenter: parent.verticalCenter
                width: loading.size / 8
                height: width
                radius: width / 2
                color: loading.backgroundColor === Theme.colors.primary ? Theme.colors.onPrimary : Theme.colors.primary
                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    PauseAnimation { duration: dot.index * 150 }
                    NumberAnimation { from: 0.6; to: 1.2; duration: 450; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.2; to: 0.6; duration: 450; easing.type: Easing.InOutQuad }
                }
            }
        }
    }
}
