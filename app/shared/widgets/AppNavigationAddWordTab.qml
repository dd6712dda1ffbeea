import QtQuick
import Tavirol

// The add-term tab: a plus in a circle. Tapping it opens term addition on top.
TabItem {
    id: tab
    label: I18n.t("navigation.tabs.addTerm")
    HighlightWrapper {
        objectName: "tabHighlight"
        anchors.fill: parent
        widgets: ["addWordTabButton"]
        pulseEnabled: !tab.active
        startScale: 0.9
        endScale: 1.1
        ImageAsset {
            objectName: "tabImage"
            anchors.fill: parent
            source: Assets.image(tab.active ? "plusCircleActive32" : "plusCircle32")
        }
    }
}
