import QtQuick
import Tavirol

// A chip of the streak calendar: its background with corners of 14, an icon in a 20 × 20
// box, 6 points of space and its label.
Rectangle {
    id: chip
    property alias icon: iconBox.data
    property string templateText
    property string value
    property color textColor: "#161613"
    signal tapped()
    radius: 14
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 36

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Item { id: iconBox; width: 20; height: 20; anchors.verticalCenter: parent.verticalCenter }
        BoldFilledText {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            templateText: chip.templateText
            value: chip.value
            color: chip.textColor
            valueColor: chip.textColor
        }
    }
    TapHandler { onTapped: chip.tapped() }
}
