import QtQuick

// A header that stays pinned at the top of a list (use as a ListView header with
// `headerPositioning: ListView.OverlayHeader`): at least `extent` tall, its content filling it.
Item {
    id: header
    objectName: "stickyHeader"
    property real extent: 48
    default property alias content: inner.data
    z: 2
    width: ListView.view ? ListView.view.width : implicitWidth
    height: Math.max(extent, inner.childrenRect.height)

    Item {
        id: inner
        anchors.fill: parent
    }
}
