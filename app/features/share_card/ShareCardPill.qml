import QtQuick
import Tavirol

// A white pill with an icon in its colour and a label, as narrow as its content.
Rectangle {
    id: pill
    property string icon: "star"
    property color iconColor: "#2F54E2"
    property string label: ""
    property real maxWidth: 320
    width: Math.min(pill.maxWidth, 10 + 20 + 6 + labelText.implicitWidth + 14)
    height: 34
    radius: 17
    color: "#FFFFFF"
    LineIcon {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        name: pill.icon
        color: pill.iconColor
    }
    ShareCardText {
        id: labelText
        x: 36
        width: Math.max(0, pill.width - 36 - 14)
        anchors.verticalCenter: parent.verticalCenter
        size: 14
        weight: Font.DemiBold
        text: pill.label
    }
}
