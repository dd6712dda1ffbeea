import QtQuick
import Tavirol

// An example sentence on a lesson card: the term (and any word it is part of) in bold,
// every other word underlined; a long press (500 ms) on an underlined word speaks it and
// opens its dictionary entry. Centred, wrapping, at most 4 lines.
Text {
    id: sentence
    objectName: "textHighlightWidget"
    property string term
    property string example
    readonly property alias model: highlight
    textFormat: Text.StyledText
    text: highlight.markup
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    maximumLineCount: 4
    elide: Text.ElideRight
    font: Theme.texts.titleMedium.font
    color: Theme.colors.onSurface
    linkColor: Theme.colors.onSurface

    TextHighlightModel {
        id: highlight
        term: sentence.term
        sentence: sentence.example
        textColor: sentence.color
    }
    MouseArea {
        anchors.fill: parent
        pressAndHoldInterval: 500
        onPressAndHold: mouse => highlight.longPress(sentence.linkAt(mouse.x, mouse.y))
    }
}
