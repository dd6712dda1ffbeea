import QtQuick
import Tavirol

// The Explore tab: an open book.
TabItem {
    id: tab
    label: I18n.t("navigation.tabs.explore")
    Item {
        anchors.fill: parent
        Rectangle {
            x: 2; y: 6; width: 14; height: 20; radius: 2
            color: tab.active ? tab.tint : "transparent"
            border.color: tab.tint; border.width: 2
        }
        Rectangle {
            x: 16; y: 6; width: 14; height: 20; radius: 2
            color: tab.active ? tab.tint : "transparent"
            border.color: tab.tint; border.width: 2
        }
    }
}
