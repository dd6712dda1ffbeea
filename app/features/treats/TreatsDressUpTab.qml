pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The shop's shelf: filter chips when more than one filter is offered, then a grid of
// three columns (146 high, 8 apart) of the current filter's tiles.
Column {
    id: tab
    objectName: "treatsDressUpTab"
    required property TreatsScreenModel model
    spacing: 12

    Flickable {
        visible: tab.model.filters.length > 1
        width: tab.width
        height: 40
        contentWidth: chips.width
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: chips
            spacing: 8
            Repeater {
                model: tab.model.filters
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "treatsFilter_" + modelData.key
                    height: 40
                    width: chipText.implicitWidth + 32
                    radius: 20
                    color: modelData.selected ? Theme.colors.onSurface : Theme.colors.surface
                    border.color: modelData.selected ? "transparent" : Theme.colors.outlineVariant
                    Behavior on color { ColorAnimation { duration: 150 } }
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.selected: modelData.selected
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData.label
                        font: Theme.texts.labelLarge.font
                        color: chip.modelData.selected ? Theme.colors.surface : Theme.colors.onSurface
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: tab.model.chooseFilter(chip.modelData.key)
                    }
                }
            }
        }
    }
    Grid {
        id: grid
        objectName: "treatsShopGrid"
        columns: 3
        spacing: 8
        width: tab.width
        Repeater {
            model: tab.model.tiles
            delegate: TreatsShopTile {
                required property var modelData
                objectName: modelData.travel ? "treatsTile_travel" : "treatsTile_" + modelData.code
                width: (grid.width - 16) / 3
                item: modelData
                onTapped: {
                    AppHaptics.selectionClick();
                    if (modelData.travel)
                        tab.model.backToTravelCorner();
                    else
                        tab.model.select(modelData.code);
                }
            }
        }
    }
}
