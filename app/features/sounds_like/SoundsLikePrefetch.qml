pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Shows its content and asks in advance for the sounds-like respellings of the given terms
// (ids), once its first frame is out of the way. A new list of terms asks for the new ones.
Item {
    id: prefetch
    property var termIds: []
    default property alias content: box.data
    readonly property bool active: prefetcher.active
    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height

    SoundsLikePrefetcher {
        id: prefetcher
        termIds: prefetch.termIds
    }

    Item {
        id: box
        anchors.fill: parent
    }

    // Once the first frame is out of the way.
    Timer {
        interval: 0
        running: true
        onTriggered: prefetcher.start()
    }
}
