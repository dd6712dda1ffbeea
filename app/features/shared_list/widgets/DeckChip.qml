import QtQuick
import Tavirol

// The small label pill drawn over a cover: white on black at 55 %. A label longer than
// `maxWidth` (when above 0) allows is cut with an ellipsis, so the pill stays on its cover.
Rectangle {
    id: chip
    property string label: ""
    property real maxWidth: 0
    implicitWidth: chipText.implicitWidth + 20
    width: chip.maxWidth > 0 ? Math.min(chip.implicitWidth, chip.maxWidth) : chip.implicitWidth
    height: 26
    radius: 16
    color: Qt.rgba(0, 0, 0, 0.55)
    Text {
        id: chipText
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - 20)
        elide: Text.ElideRight
        text: chip.label
        font: Theme.texts.labelMedium.font
        color: "#FFFFFF"
    }
}
