import QtQuick
import Tavirol

// Wraps every page: a left-to-right scope holding the pages with the global loading layer
// above them.
Item {
    id: handler
    objectName: "globalLoadingHandler"
    default property alias content: holder.data

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Item {
        id: holder
        anchors.fill: parent
    }

    GlobalLoadingHolder {
        anchors.fill: parent
    }
}
