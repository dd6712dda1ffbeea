import QtQuick
import Tavirol

// The number of words of a collection (never below 0) on a small chip.
Rectangle {
    id: chip
    objectName: "exploreTermsCounterChip"
    property int count: 0
    property real spacingUnit: 2
    width: label.implicitWidth + 4 * chip.spacingUnit
    height: label.implicitHeight + 2 * chip.spacingUnit
    radius: 8
    color: Theme.colors.onSecondary
    Text {
        id: label
        objectName: "exploreTermsCounterText"
        anchors.centerIn: parent
        text: String(Math.max(0, chip.count))
        font: Theme.texts.labelSmall.font
        color: Theme.colors.onPrimary
    }
}
