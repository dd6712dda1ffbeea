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

    // Decoding ahead: the outfits' pictures at the height at which the dog draws them, so that
    // a chosen outfit shows on the dog at once. After the next frame, whenever the tab shows
    // or the addresses or the height change, and only while the tab is still shown; the
    // decoded pictures are held while the tab shows, failures are ignored.
    readonly property int dogCacheHeight: TreatsViews.dogCacheHeight(Screen.devicePixelRatio)
    readonly property var precacheAddresses: tab.model.precacheAddresses
    property var precached: []
    property bool precachePending: false
    function askPrecache() {
        tab.precachePending = true;
        if (tab.Window.window)
            tab.Window.window.update();
    }
    onVisibleChanged: tab.visible ? tab.askPrecache() : (tab.precached = [])
    onPrecacheAddressesChanged: tab.askPrecache()
    onDogCacheHeightChanged: tab.askPrecache()
    Component.onCompleted: tab.askPrecache()
    Connections {
        target: tab.Window.window
        enabled: tab.precachePending
        function onFrameSwapped() {
            tab.precachePending = false;
            tab.precached = tab.visible ? tab.precacheAddresses.slice() : [];
        }
    }
    Repeater {
        model: tab.precached
        delegate: Image {
            required property string modelData
            visible: false
            width: 0
            height: 0
            source: TreatsLayerImages.source(modelData)
            sourceSize.width: 0
            sourceSize.height: tab.dogCacheHeight
        }
    }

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
