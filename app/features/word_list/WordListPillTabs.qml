pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// A fully rounded bar of tabs of equal width; the selected one is a raised pill. A tap on
// another tab reports its value through `activated`.
Rectangle {
    id: tabs
    objectName: "wordListPillTabs"
    // [{label, count (optional), value}]
    property var items: []
    property var selected
    signal activated(var value)
    implicitHeight: 40
    radius: height / 2
    color: Theme.withOpacity(Theme.colors.onSurface, 0.06)

    WordListPillTabsModel {
        id: tabsModel
        items: tabs.items
        selected: tabs.selected
        onChosen: value => tabs.activated(value)
    }

    Rectangle {
        objectName: "wordListPillTabsPill"
        visible: tabsModel.selectedIndex >= 0
        y: 3
        height: tabs.height - 6
        width: tabs.width / Math.max(1, tabs.items.length) - 6
        x: 3 + tabsModel.selectedIndex * tabs.width / Math.max(1, tabs.items.length)
        radius: height / 2
        color: Theme.colors.surface
        Behavior on x { NumberAnimation { duration: 180 } }
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: tabs.items
            delegate: Item {
                id: tab
                required property var modelData
                required property int index
                objectName: "pillTab_" + tab.index
                readonly property bool selected: tab.index === tabsModel.selectedIndex
                // Read from the tab's own item: a new list of items makes new tabs, which may
                // come before the model has the new items.
                readonly property string count: tab.modelData.count === undefined || tab.modelData.count === null
                                                ? "" : String(Math.round(Number(tab.modelData.count)))
                width: tabs.width / Math.max(1, tabs.items.length)
                height: tabs.height
                Accessible.role: Accessible.Button
                Accessible.name: tab.modelData.label
                Accessible.checked: tab.selected

                Text {
                    anchors.centerIn: parent
                    width: parent.width - 12
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.StyledText
                    text: tab.modelData.label + (tab.count.length > 0 ? " <font color=\"" + Theme.colors.onSurfaceVariant + "\">" + tab.count + "</font>" : "")
                    font.family: Theme.texts.labelLarge.font.family
                    font.pixelSize: Theme.texts.labelLarge.font.pixelSize
                    font.weight: tab.selected ? Font.DemiBold : Font.Normal
                    color: Theme.colors.onSurface
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    elide: Text.ElideNone
                }
                TapHandler { onTapped: tabsModel.choose(tab.index) }
            }
        }
    }
}
