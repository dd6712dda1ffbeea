import QtQuick
import Tavirol

// The small label pill drawn over a cover: white on black at 55 %.
Rectangle {
    id: chip
    property string label: ""
    implicitWidth: chipText.implicitWidth + 20
    width: implicitWidth
    height: 26
    radius: 16
    color: Qt.rgba(0, 0, 0, 0.55)
    Text {
        id: chipText
        anchors.centerIn: parent
        text: chip.label
        font: Theme.texts.labelMedium.font
        color: "#FFFFFF"
    }
}
