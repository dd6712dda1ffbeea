pragma ComponentBehavior: Bound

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
        // the audio picture: three bars of a level meter
        Row {
            visible: !tab.playing
            anchors.centerIn: parent
            spacing: 3
            Repeater {
                model: [12, 22, 16]
                delegate: Rectangle {
                    required property int modelData
                    anchors.bottom: parent.bottom
                    width: 5
                    height: modelData
                    radius: 2
                    color: tab.tint
                }
            }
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
