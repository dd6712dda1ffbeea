import QtQuick
import Tavirol

// The Explore tab: an open book.
TabItem {
    id: tab
    label: I18n.t("navigation.tabs.explore")
    HighlightWrapper {
        objectName: "tabHighlight"
        anchors.fill: parent
        widgets: ["exploreNavigationTabButton"]
        pulseEnabled: !tab.active
        startScale: 0.9
        endScale: 1.1
        ImageAsset {
            objectName: "tabImage"
            anchors.fill: parent
            source: Assets.image(tab.active ? "bookOpenActive32" : "bookOpen32")
        }
    }
}
