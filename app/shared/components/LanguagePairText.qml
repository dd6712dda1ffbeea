import QtQuick
import Tavirol

// A language pair ("en-US_es-ES") on one line: the two language names in the interface
// language joined by " → ", origin first. `textColor`, when set, replaces the style's colour.
Text {
    id: label
    objectName: "languagePairText"
    property string pair
    property font textFont: Theme.texts.bodyMedium.font
    property color textColor: "transparent"
    text: I18n.locale.length >= 0 ? LanguageViews.pairLabel(label.pair) : ""
    font: label.textFont
    color: label.textColor.a > 0 ? label.textColor : Theme.colors.onSurface
    maximumLineCount: 1
    elide: Text.ElideRight
}
