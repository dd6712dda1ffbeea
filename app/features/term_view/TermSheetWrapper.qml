import QtQuick
import Tavirol

// The frame of a term sheet: a grab handle and a scrolling column, 24 apart, 32 inside.
Item {
    id: wrapper
    objectName: "termSheetWrapper"
    default property alias children_: column.data
    // The scroll view of the sheet the frame lies in (the page stack hands it over): the
    // handle stays at the sheet's top while the content scrolls under it.
    property Flickable sheetScroll: null
    implicitHeight: Math.min(column.implicitHeight + 64 + 12, 10000)

    Rectangle {
        objectName: "termSheetHandle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8 + (wrapper.sheetScroll ? Math.max(0, wrapper.sheetScroll.contentY) : 0)
        z: 1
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
