import QtQuick
import Tavirol

// "+amount" in dark amber on a rounded pill of the secondary container colour.
Rectangle {
    id: chip
    property string amount
    implicitWidth: chipText.implicitWidth + 16
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Theme.colors.secondaryContainer
    Text {
        id: chipText
        anchors.centerIn: parent
        text: "+" + chip.amount
        font.pixelSize: 14
        font.bold: true
        color: "#7A4F06"
    }
}
