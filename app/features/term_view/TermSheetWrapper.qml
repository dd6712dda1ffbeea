import QtQuick
import Tavirol

// The frame of a term sheet: a grab handle and a scrolling column, 24 apart, 32 inside.
Item {
    id: wrapper
    objectName: "termSheetWrapper"
    default property alias children_: column.data
    implicitHeight: Math.min(column.implicitHeight + 64 + 12, 10000)

    Rectangle {
        objectName: "termSheetHandle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 40
        height: 4
        radius: 2
        color: Theme.withOpacity(Theme.colors.onSurface, 0.2)
    }

    Flickable {
        objectName: "termSheetScroll"
        anchors.fill: parent
        anchors.topMargin: 12
        contentHeight: column.implicitHeight + 64
        clip: true
        Column {
            id: column
            x: 32
            y: 32
            width: wrapper.width - 64
            spacing: 24
        }
    }
}
