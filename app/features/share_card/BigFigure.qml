import QtQuick
import Tavirol

// A large figure with its label under it, centred.
Column {
    id: figure
    property string value
    property string label
    property color tint: Theme.colors.primary
    spacing: 2
    Text {
        width: figure.width
        horizontalAlignment: Text.AlignHCenter
        text: figure.value
        font.family: Theme.texts.displayLarge.font.family
        font.pixelSize: 88
        font.weight: Font.Bold
        color: figure.tint
    }
    Text {
        width: figure.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: figure.label
        font: Theme.texts.titleLarge.font
        color: "#161613"
    }
}
