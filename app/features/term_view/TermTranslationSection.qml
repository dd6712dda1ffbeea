import QtQuick
import Tavirol

// A definition or an example that translates on request.
Column {
    id: section
    required property string title
    required property TermTranslationSectionModel content
    property string locale
    property string highlightedWord
    spacing: 8

    Item {
        width: section.width
        height: 32
        Text {
            anchors.left: parent.left
            anchors.right: buttons.left
            anchors.verticalCenter: parent.verticalCenter
            text: section.title
            font: Theme.texts.labelLarge.font
            color: Theme.colors.onSurfaceVariant
        }
        Row {
            id: buttons
            anchors.right: parent.right
            spacing: 8
            TermSpeakTextButton {
                text: section.content.text
                locale: section.locale
            }
            Rectangle {
                objectName: "translateButton"
                width: 32
                height: 32
                radius: 16
                color: Theme.withOpacity(Theme.colors.onSurface, 0.06)
                Loading {
                    anchors.centerIn: parent
                    visible: section.content.fetching
                    size: 14
                }
                TintedIcon {
                    anchors.centerIn: parent
                    visible: !section.content.fetching
                    width: 16
                    height: 16
                    source: Assets.icon("globe16")
                    color: section.content.shown ? "#1E6FD9" : "#757575"
                }
                TapHandler { enabled: !section.content.fetching; onTapped: section.content.toggle() }
            }
        }
    }

    Text {
        objectName: "translationError"
        visible: text.length > 0
        width: section.width
        text: section.content.error
        font: Theme.texts.bodySmall.font
        color: Theme.colors.error
        wrapMode: Text.Wrap
    }

    TextToSpeechShine {
        width: section.width
        height: body.implicitHeight
        text: section.content.text
        locale: section.locale
        HighlightedExampleText {
            id: body
            width: section.width
            example: section.content.text
            highlightedWord: section.content.isExample ? section.highlightedWord : ""
        }
    }

    Text {
        objectName: "sectionTranslation"
        visible: section.content.shown
        width: section.width
        text: section.content.translation
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.primary
        wrapMode: Text.Wrap
    }
}
