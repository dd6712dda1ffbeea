pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The recordings list: the create button, the order, one row per recording.
Column {
    id: collection
    objectName: "showUserCollection"
    required property RecordingsViewModel view
    scale: collection.visible ? 1 : 0.95
    Behavior on scale {
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }

    HighlightWrapper {
        x: 16
        width: parent.width - 32
        height: createButton.implicitHeight
        widgets: ["createStoryWidget", "createAudioListWidget"]
        startScale: 0.97
        endScale: 1.01
        CreatingRecorgingWidget {
            id: createButton
            width: parent.width
            view: collection.view
        }
    }
    Item { width: 1; height: 24 }
    RecordingsSortPanel {
        x: 16
        width: parent.width - 32
        view: collection.view
    }
    Repeater {
        model: collection.view.rows
        delegate: RecordingItem {
            required property var modelData
            required property int index
            objectName: "recordingItem_" + index
            x: 16
            width: collection.width - 32
            row: modelData
            view: collection.view
        }
    }
    Item { width: 1; height: 64 }
}
