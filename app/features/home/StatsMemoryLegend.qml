import QtQuick
import Tavirol

// One entry of the memory legend: a dot, the label and the count in bold.
Row {
    id: entry
    property color dotColor
    property string label
    property int count
    spacing: 6
    StatsDot {
        anchors.verticalCenter: parent.verticalCenter
        color: entry.dotColor
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: entry.label
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }
    Text {
        objectName: entry.objectName + "Count"
        anchors.verticalCenter: parent.verticalCenter
        text: String(entry.count)
        font.family: Theme.texts.bodySmall.font.family
        font.pixelSize: Theme.texts.bodySmall.font.pixelSize
        font.weight: Font.Bold
        color: Theme.colors.onSurface
    }
}
