pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The chips of the selected filters (a tap removes one) and the number of shown terms.
Flow {
    id: chips
    objectName: "wordListActiveFilters"
    required property WordListViewModel view
    spacing: 8

    Repeater {
        model: chips.view.activeFilters
        delegate: Rectangle {
            id: chip
            required property var modelData
            required property int index
            objectName: "activeFilter_" + String(chip.modelData.name)
            width: chipRow.implicitWidth + 24
            height: 32
            radius: 16
            color: Theme.withOpacity(Theme.colors.primary, 0.1)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                Text {
                    text: String(chip.modelData.text)
                    font: Theme.texts.labelLarge.font
                    color: Theme.colors.primary
                }
                Text {
                    text: "\u2715"
                    font.pixelSize: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.colors.primary
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    AppHaptics.lightImpact();
                    chips.view.toggleFilter(String(chip.modelData.name));
                }
            }
        }
    }
    Text {
        objectName: "wordListFilterCount"
        height: 32
        verticalAlignment: Text.AlignVCenter
        visible: !chips.view.loading
        text: chips.view.pluralText("word_list_page.filters.count", chips.view.shownCount)
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
}
