import QtQuick
import Tavirol

// A definition or an example that translates on request. The section comes in over 300 ms,
// sliding up from 0.3 of its height, `index` × 50 ms late; the translation line fades in over
// 500 ms, sliding down from 0.2 of its height, and its coming and going move the height over
// 200 ms.
Column {
    id: section
    required property string title
    required property TermTranslationSectionModel content
    property string locale
    property string highlightedWord
    property int index: 0
    spacing: 8
    opacity: entrance.opacity
    transform: [entrance.translate]

    FadeVerticalSlide {
        id: entrance
        objectName: "termTranslationSectionEntrance"
        target: section
        index: section.index
        delayMultiplier: 50
        slideFrom: 0.3
        active: section.visible  // each time the grid shows it
    }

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

    Column {
        width: section.width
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

        // The translation, 4 below the text.
        Item {
            id: translationLine
            objectName: "sectionTranslationLine"
            readonly property bool shown: section.content.shown && section.content.translation.length > 0
            width: section.width
            height: translationLine.shown ? translation.implicitHeight + 4 : 0
            visible: translationLine.height > 0
            clip: true
            Behavior on height {
                enabled: !Motion.reduced
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
            Text {
                id: translation
                objectName: "sectionTranslation"
                y: 4
                width: section.width
                text: section.content.translation
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.primary
                wrapMode: Text.Wrap
                opacity: translationEntrance.opacity
                transform: [translationEntrance.translate]
                FadeVerticalSlide {
                    id: translationEntrance
                    objectName: "sectionTranslationEntrance"
                    target: translation
                    active: translationLine.shown
                    duration: 500
                    slideFrom: -0.2
                }
            }
        }
    }
}
