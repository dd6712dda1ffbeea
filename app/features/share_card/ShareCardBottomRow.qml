import QtQuick
import Tavirol

// A band 150 high: the pills resting on its bottom at the left, the mascot at the right.
Item {
    id: row
    property alias pills: pillColumn.entries
    property alias pillColumn: pillColumn
    property url mascot
    height: 150
    ShareCardPills {
        id: pillColumn
        anchors.bottom: parent.bottom
        maxWidth: Math.max(0, row.width - mascotImage.width - 8)
    }
    Image {
        id: mascotImage
        anchors.right: parent.right
        height: 150
        width: implicitHeight > 0 ? 150 * implicitWidth / implicitHeight : 150
        fillMode: Image.PreserveAspectFit
        source: row.mascot
        sourceSize.height: 450
        asynchronous: false
    }
}
