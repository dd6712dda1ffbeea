import QtQuick
import Tavirol

// A titled definition or example without a record behind it: the text glows while spoken,
// placeholders while loading.
TermSection {
    id: section
    property string text
    property string highlightedWord
    property string locale
    hasContent: section.text.length > 0
    titleSpacing: 8
    headerAction: TermSpeakTextButton {
        visible: section.locale.length > 0 && section.text.trim().length > 0
        text: section.text
        locale: section.locale
    }

    TextToSpeechShine {
        width: section.width
        height: body.implicitHeight
        text: section.text
        locale: section.locale
        HighlightedExampleText {
            id: body
            width: section.width
            example: section.text
            highlightedWord: section.highlightedWord
        }
    }
}
