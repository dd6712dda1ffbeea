import QtQuick
import Tavirol

// The small player over the bottom of the recordings tab while a recording plays or is
// paused: back 10 s, play or pause, on 10 s, and the name, which opens the player.
Rectangle {
    id: bar
    objectName: "recordingsPlayerBar"
    required property RecordingsViewModel view
    visible: bar.view.playerBarVisible
    height: 64
    color: Theme.colors.surface
    scale: visible ? 1 : 0.95
    Behavior on scale {
        NumberAnimation { duration: 300 }
    }
    Rectangle {
        width: parent.width
        height: 1
        color: Theme.colors.outlineVariant
    }
    Row {
        id: buttons
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        AudioPlayerIconButton {
            objectName: "playerBarBack"
            icon: "audioPlayerLeft40"
            iconSize: 40
            size: 48
            onTapped: { AppHaptics.lightImpact(); bar.view.barBackward(); }
        }
        AudioPlayerIconButton {
            objectName: "playerBarPlayPause"
            icon: bar.view.playerPlaying ? "audioPlayerPause40" : "playRound40"
            iconSize: 40
            size: 48
            onTapped: { AppHaptics.lightImpact(); bar.view.barPlayPause(); }
        }
        AudioPlayerIconButton {
            objectName: "playerBarForward"
            icon: "audioPlayerRight40"
            iconSize: 40
            size: 48
            onTapped: { AppHaptics.lightImpact(); bar.view.barForward(); }
        }
    }
    Item {
        id: titleArea
        objectName: "playerBarTitle"
        anchors { left: buttons.right; leftMargin: 8; right: parent.right; rightMargin: 8; top: parent.top; bottom: parent.bottom }
        TextMarquee {
            anchors { left: parent.left; right: up.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: bar.view.playerTitle
            font: Theme.texts.titleSmall.font
        }
        Rectangle {
            id: up
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: Theme.colors.surfaceContainerHighest
            Image {
                anchors.centerIn: parent
                width: 16
                height: 16
                sourceSize.width: 16
                sourceSize.height: 16
                source: Assets.icon("audioPlayerUp16")
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { AppHaptics.lightImpact(); bar.view.openPlayer(); }
        }
    }
}
