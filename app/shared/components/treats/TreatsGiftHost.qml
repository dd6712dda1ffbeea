import QtQuick
import Tavirol

// Wraps the home screen's body: while more than half of it is on screen, nothing is unseen
// and no flight is on, it presents the ready gift or level-ups (TreatsGiftHostModel).
Item {
    id: host
    objectName: "treatsGiftHost"
    default property alias content: holder.data

    TreatsGiftHostModel { id: gifts }

    Item {
        id: holder
        anchors.fill: parent
    }
    VisibleCheckWidget {
        anchors.fill: parent
        threshold: 50
        onVisibleReported: gifts.onScreen = true
        onHiddenReported: gifts.onScreen = false
    }
    Component.onDestruction: gifts.onScreen = false
}
