import QtQuick
import Tavirol

// The add-term tab: a plus in a circle. Tapping it opens term addition on top.
TabItem {
    id: tab
    label: I18n.t("navigation.tabs.addTerm")
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: tab.active ? tab.tint : "transparent"
        border.color: tab.tint
        border.width: 2
        Rectangle { anchors.centerIn: parent; width: 14; height: 2; color: tab.active ? Theme.colors.onPrimary : tab.tint }
        Rectangle { anchors.centerIn: parent; width: 2; height: 14; color: tab.active ? Theme.colors.onPrimary : tab.tint }
    }
}
