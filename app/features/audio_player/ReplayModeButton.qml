import QtQuick
import Tavirol

// The replay mode (go on to the next recording, or stop at the end) in a round 48-point
// button; a tap switches it.
AudioPlayerIconButton {
    objectName: "replayModeButton"
    property AudioPlayerViewModel player
    size: 48
    iconSize: 32
    icon: player ? player.replayIcon : "audioPlayerReplay32"
    onTapped: player.cycleReplay()
}
