import QtQuick
import Tavirol

// The home tab: the practice cards picture, filled when active.
TabItem {
    id: tab
    label: I18n.t("navigation.tabs.practice")
    ImageAsset {
        objectName: "tabImage"
        anchors.fill: parent
        source: Assets.image(tab.active ? "cardsActive32" : "cards32")
    }
}
