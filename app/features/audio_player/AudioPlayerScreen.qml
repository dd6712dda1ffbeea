import QtQuick
import Tavirol

// The page of "/recording/player": the story or the list player by the loaded recording;
// without one a progress indicator, and back to the recordings when nothing loads.
Rectangle {
    id: page
    objectName: "audioPlayerScreen"
    color: Theme.colors.surface

    AudioPlayerViewModel { id: playerModel }

    Loader {
        anchors.fill: parent
        active: playerModel.hasRecording
        sourceComponent: playerModel.isStory ? storyView : listView
    }
    Component {
        id: listView
        AudioListScreen { player: playerModel }
    }
    Component {
        id: storyView
        AudioStoryScreen { player: playerModel }
    }
    Loading {
        objectName: "audioPlayerProgress"
        anchors.fill: parent
        visible: !playerModel.hasRecording
        size: 120
    }
    Component.onCompleted: Qt.callLater(playerModel.leaveWhenEmpty)
}
