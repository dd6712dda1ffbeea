import QtQuick
import Tavirol

// A small muted label over a text of at most three lines, both centred (the definition and
// the collocations of a term card).
Column {
    id: block
    property string label
    property string text
    spacing: 2

    Text {
        width: block.width
        text: block.label
        font.family: Theme.texts.bodySmall.font.family
        font.pixelSize: Theme.texts.bodySmall.font.pixelSize - 1
        font.weight: Font.DemiBold
        color: Theme.colors.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
    Text {
        objectName: "termCardBlockText"
        width: block.width
        text: block.text
        font: Theme.texts.bodySmall.font
        lineHeight: 1.35
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
