import QtQuick
import Tavirol

// The home tab: a stack of cards, filled when active.
TabItem {
    id: tab
    label: I18n.t("navigation.tabs.practice")
    Item {
        anchors.fill: parent
        Rectangle {
            x: 9; y: 3; width: 18; height: 24; radius: 4
            rotation: 10
            color: "transparent"
            border.color: tab.tint
            border.width: 2
        }
        Rectangle {
            x: 5; y: 5; width: 18; height: 24; radius: 4
            color: tab.active ? tab.tint : Theme.colors.surface
            border.color: tab.tint
            border.width: 2
        }
    }
}
