import QtQuick
import Tavirol

// The page of "/recording/player": the story or the list player by the loaded recording;
// without one a progress indicator, and back to the recordings when nothing loads.
Rectangle {
    id: page
    objectName: "audioPlayerScreen"
    color: Theme.colors.surface

    AudioPlayerViewModel { id: playerModel }

    AudioListScreen {
        anchors.fill: parent
        visible: playerModel.hasRecording && !playerModel.isStory
        player: playerModel
    }
    AudioStoryScreen {
        anchors.fill: parent
        visible: playerModel.hasRecording && playerModel.isStory
        player: playerModel
    }
    Loading {
        objectName: "audioPlayerProgress"
        anchors.fill: parent
        visible: !playerModel.hasRecording
        size: 120
    }
    // After the first frame: with nothing loaded and nothing loading, back to the recordings.
    Timer {
        interval: 0
        running: true
        onTriggered: playerModel.leaveWhenEmpty()
    }
}
