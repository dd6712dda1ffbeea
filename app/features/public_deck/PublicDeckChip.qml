import QtQuick
import Tavirol

// A small label box in the on-secondary colour: insets of 2u at the sides, u above and 1.5u
// below, an optional icon u before the text.
Rectangle {
    id: chip
    property string text: ""
    property real unit: 2
    property real cornerRadius: 8
    property string icon: ""
    width: row.implicitWidth + 4 * chip.unit
    height: row.implicitHeight + 2.5 * chip.unit
    radius: chip.cornerRadius
    color: Theme.colors.onSecondary
    Row {
        id: row
        x: 2 * chip.unit
        y: chip.unit
        spacing: chip.icon !== "" ? chip.unit : 0
        Image {
            visible: chip.icon !== ""
            width: visible ? 12 : 0
            height: 12
            source: chip.icon
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "publicDeckChipText"
            text: chip.text
            font: Theme.texts.labelMedium.font
            color: Theme.colors.onPrimary
        }
    }
}
