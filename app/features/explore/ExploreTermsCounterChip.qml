import QtQuick
import Tavirol

// The number of words of a collection (never below 0) on a small chip: 2 units of room at
// the sides, 1 above and 1.5 below the number.
Rectangle {
    id: chip
    objectName: "exploreTermsCounterChip"
    property int count: 0
    property real spacingUnit: 2
    width: label.implicitWidth + 4 * chip.spacingUnit
    height: label.implicitHeight + 2.5 * chip.spacingUnit
    radius: 8
    color: Theme.colors.onSecondary
    Text {
        id: label
        objectName: "exploreTermsCounterText"
        x: 2 * chip.spacingUnit
        y: chip.spacingUnit
        text: String(Math.max(0, chip.count))
        font: Theme.texts.labelMedium.font
        color: Theme.colors.onPrimary
    }
}
