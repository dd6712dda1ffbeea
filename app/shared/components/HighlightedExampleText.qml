import QtQuick
import Tavirol

// An example sentence in which every occurrence of the term stands out (by default in the
// on-surface colour at weight 600). The base style, line limit, elide and wrap are the
// Text's own properties.
Text {
    id: view
    objectName: "highlightedExampleText"
    property string example
    property string highlightedWord
    property color highlightColor: Theme.colors.onSurface
    property bool highlightBold: true

    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    elide: Text.ElideRight
    color: Theme.colors.onSurfaceVariant
    font: Theme.texts.bodyMedium.font
    text: HighlightedExample.markup(view.example, view.highlightedWord, view.highlightColor,
                                    view.highlightBold)
}
