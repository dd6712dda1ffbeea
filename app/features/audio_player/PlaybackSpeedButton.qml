import QtQuick
import Tavirol

// The playback speed as its icon in a round 48-point button; a tap moves to the next speed.
AudioPlayerIconButton {
    objectName: "playbackSpeedButton"
    property AudioPlayerViewModel player
    size: 48
    iconSize: 24
    icon: player ? player.speedIcon : "audioPlayerX1X24"
    onTapped: player.cycleSpeed()
}
