import QtQuick
import Tavirol

// A titled definition or example without a record behind it: the text glows while spoken,
// placeholders while loading.
Column {
    id: section
    required property string title
    property string text
    property string highlightedWord
    property string locale
    property bool loading
    spacing: 8

    ContainerSkeleton {
        visible: section.loading && section.text.length === 0
        width: 100
        height: 12
        cornerRadius: 4
    }
    ContainerSkeleton {
        visible: section.loading && section.text.length === 0
        width: section.width
        height: 40
    }
    Item {
        visible: section.text.length > 0
        width: section.width
        height: 32
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            font: Theme.texts.labelLarge.font
            color: Theme.colors.onSurfaceVariant
        }
        TermSpeakTextButton {
            anchors.right: parent.right
            text: section.text
            locale: section.locale
        }
    }
    TextToSpeechShine {
        visible: section.text.length > 0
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
