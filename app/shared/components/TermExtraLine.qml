import QtQuick
import Tavirol

// One extra line of a word card (a definition or an example): small, in the secondary text
// colour, at most two lines; the highlighted word stands out. Empty text shows nothing (and
// takes no room in a positioner). Its height stays its own: a Text that elides lays its lines
// out within a height it is given, so a height taken from its implicit height loops.
HighlightedExampleText {
    id: line
    objectName: "termExtraLine"
    property string lineText
    property bool isItalic: false
    visible: line.lineText.length > 0
    example: line.lineText
    font: Qt.font({ family: Theme.texts.bodySmall.font.family, pixelSize: Theme.texts.bodySmall.font.pixelSize,
                    italic: line.isItalic })
    color: Theme.colors.onSurfaceVariant
    maximumLineCount: 2
}
