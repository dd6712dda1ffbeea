import QtQuick
import Tavirol

// The audio tab. While a recording plays, is paused or loads it shows the progress ring
// and the position/total label; otherwise the audio picture.
TabItem {
    id: tab
    // the player's state, set by the audio player once it exists
    property string playerStatus: "stopped"   // "stopped", "playing", "paused", "loading"
    property real progress: 0
    property string positionLabel
    readonly property bool playing: playerStatus !== "stopped"
    label: playing && playerStatus !== "loading" ? positionLabel : I18n.t("navigation.tabs.audio")
    Item {
        anchors.fill: parent
        HighlightWrapper {
            objectName: "tabHighlight"
            visible: !tab.playing
            anchors.fill: parent
            widgets: ["audioNavigationTabButton"]
            pulseEnabled: !tab.active
            startScale: 0.9
            endScale: 1.1
            ImageAsset {
                objectName: "tabImage"
                anchors.fill: parent
                source: Assets.image(tab.active ? "audioActive32" : "audio32")
            }
        }
        PlayerIcon {
            objectName: "tabPlayerIcon"
            visible: tab.playing
            anchors.fill: parent
            playing: tab.playerStatus === "playing"
            variant: tab.active ? "primary" : "surface"
        }
        Rectangle {
            visible: tab.playing
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.color: Theme.dividerColor
            border.width: 1
        }
    }
}
