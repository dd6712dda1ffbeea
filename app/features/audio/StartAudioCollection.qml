import QtQuick
import Tavirol

// The start view of the recordings tab, shown while there are no recordings.
Item {
    id: start
    objectName: "startAudioCollection"
    required property RecordingsViewModel view
    implicitHeight: body.implicitHeight

    StartAudioCollectionBody {
        id: body
        width: parent.width
        view: start.view
        scale: start.visible ? 1 : 0.95
        Behavior on scale {
            NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
        }
    }
}
