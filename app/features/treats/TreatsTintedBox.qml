import QtQuick
import Tavirol

// The ladder colour at 16 % over the card colour, with a small semi-bold text and, when an
// amount is given, a reward chip at the end.
Rectangle {
    id: box
    property color ladderColor: "#2F54E2"
    property string text
    property var amount: undefined
    implicitHeight: Math.max(label.implicitHeight, 28) + 16
    radius: 12
    color: Qt.tint(Theme.colors.surfaceContainerHighest, Theme.withOpacity(ladderColor, 0.16))
    Text {
        id: label
        anchors { left: parent.left; leftMargin: 12; right: chip.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        wrapMode: Text.WordWrap
        text: box.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.colors.onSurface
    }
    TreatsRewardChip {
        id: chip
        visible: box.amount !== undefined && box.amount !== null
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        amount: visible ? String(box.amount) : ""
    }
}
