import QtQuick
import Tavirol

// The number of terms of a collection (never below 0) on a small on-secondary chip.
Rectangle {
    id: chip
    objectName: "termsCounterChip"
    property int count: 0
    width: label.implicitWidth + 8
    height: label.implicitHeight + 4
    radius: 8
    color: Theme.colors.onSecondary
    Text {
        id: label
        objectName: "termsCounterText"
        anchors.centerIn: parent
        text: String(Math.max(0, chip.count))
        font: Theme.texts.labelSmall.font
        color: Theme.colors.onPrimary
    }
}
