import QtQuick
import Tavirol

// A template text with its value in bold (weight 700) in the value colour: every "{}" of
// the template shows the value, the rest keeps this text's style.
Text {
    property string templateText
    property string value
    property color valueColor: "#161613"
    textFormat: Text.StyledText
    text: BoldFilled.span(templateText, value, valueColor)
    font.family: Theme.texts.bodyMedium.font.family
    font.pixelSize: 14
    color: "#161613"
}
