import QtQuick
import Tavirol

// A white pill on the deck card: an optional flag and a label, as narrow as its content.
Rectangle {
    id: chip
    property string flag: ""
    property string label: ""
    property real maxWidth: 160
    readonly property real leftRoom: chip.flag !== "" ? 7 : 12
    width: Math.min(chip.maxWidth, chip.leftRoom + (chip.flag !== "" ? 24 : 0) + labelText.implicitWidth + 12)
    height: 30
    radius: 15
    color: "#FFFFFF"
    Rectangle {
        id: flagBox
        x: chip.leftRoom
        anchors.verticalCenter: parent.verticalCenter
        visible: chip.flag !== ""
        width: 18
        height: 18
        radius: 9
        clip: true
        border.color: "#E6E0C6"
        border.width: 1
        Image {
            anchors.fill: parent
            anchors.margins: 1
            source: chip.flag
            fillMode: Image.PreserveAspectCrop
            sourceSize { width: 54; height: 54 }
            asynchronous: false
        }
    }
    ShareCardText {
        id: labelText
        x: chip.leftRoom + (chip.flag !== "" ? 24 : 0)
        width: Math.max(0, chip.width - x - 12)
        anchors.verticalCenter: parent.verticalCenter
        size: 13
        weight: Font.DemiBold
        text: chip.label
    }
}
