import QtQuick
import Tavirol

// One extra line of a word card (a definition or an example): small, in the secondary text
// colour, at most two lines; the highlighted word stands out. Empty text shows nothing.
HighlightedExampleText {
    id: line
    objectName: "termExtraLine"
    property string lineText
    property bool isItalic: false
    visible: line.lineText.length > 0
    height: line.visible ? line.implicitHeight : 0
    example: line.lineText
    font: Qt.font({ family: Theme.texts.bodySmall.font.family, pixelSize: Theme.texts.bodySmall.font.pixelSize,
                    italic: line.isItalic })
    color: Theme.colors.onSurfaceVariant
    maximumLineCount: 2
}
