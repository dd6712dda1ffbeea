import QtQuick
import Tavirol

// A title at the start and a small note at the end, on a common baseline.
Item {
    id: header
    property string title
    property string note
    property real titleSize: 22
    implicitHeight: titleText.implicitHeight
    Text {
        id: titleText
        anchors.left: parent.left
        width: parent.width - noteText.implicitWidth - 8
        text: header.title
        elide: Text.ElideRight
        font.family: Theme.texts.displaySmall.font.family
        font.weight: Font.Bold
        font.pixelSize: header.titleSize
        color: Theme.colors.onSurface
    }
    Text {
        id: noteText
        anchors.right: parent.right
        anchors.baseline: titleText.baseline
        horizontalAlignment: Text.AlignRight
        text: header.note
        font.pixelSize: 13
        color: Theme.colors.onSurfaceVariant
    }
}
