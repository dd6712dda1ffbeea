import QtQuick
import Tavirol

// Text on a share card: the body style at a given size with line height 1.25, one line cut
// with an ellipsis unless more lines are allowed, never scaled by the text-size setting.
Text {
    property real size: 14
    property int weight: Font.Normal
    font.family: Theme.texts.bodyMedium.font.family
    font.pixelSize: size
    font.weight: weight
    lineHeight: 1.25
    color: "#161613"
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: maximumLineCount > 1 ? Text.WordWrap : Text.NoWrap
}
