import QtQuick
import Tavirol

// A statistics sentence with inline markup: bold parts in the on-surface colour at weight
// 700, italic parts in italics, the rest in the base style.
Text {
    id: sentence
    objectName: "statsRichText"
    property string source
    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    font: Theme.texts.bodyMedium.font
    color: Theme.colors.onSurfaceVariant
    text: StatsText.rich(sentence.source, Theme.colors.onSurface)
}
