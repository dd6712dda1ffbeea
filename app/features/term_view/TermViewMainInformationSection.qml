pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The heading of a term: title, further translations, part of speech with the
// transcription, the sounds-like line and the footer; the actions sit to the right.
Item {
    id: heading
    objectName: "termViewMainInformationSection"
    required property TermViewGridModel grid
    default property alias actions: actionRow.data
    implicitHeight: Math.max(lines.implicitHeight, actionRow.implicitHeight)

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 12
    }

    Column {
        id: lines
        anchors.left: parent.left
        anchors.right: actionRow.left
        anchors.rightMargin: actionRow.width > 0 ? 16 : 0
        spacing: 4

        Item {
            visible: heading.grid.showTitle
            width: lines.width
            height: heading.grid.titleText.length > 0 ? titleRow.implicitHeight : 24
            ContainerSkeleton {
                visible: heading.grid.titleText.length === 0
                width: 120
                height: 24
            }
            Row {
                id: titleRow
                visible: heading.grid.titleText.length > 0
                spacing: 0
                Text {
                    visible: heading.grid.titlePrefix.length > 0
                    anchors.baseline: titleShine.baseline
                    text: heading.grid.titlePrefix
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
                TextToSpeechShine {
                    id: titleShine
                    text: heading.grid.translationHeading ? "" : heading.grid.text
                    locale: heading.grid.locale
                    width: title.width
                    height: title.height
                    baselineOffset: title.y + title.baselineOffset
                    Text {
                        id: title
                        objectName: "termTitle"
                        width: Math.min(implicitWidth, lines.width)
                        text: heading.grid.titleText
                        font.family: Theme.texts.titleMedium.font.family
                        font.bold: true
                        font.pixelSize: heading.grid.fittedTitleSize(Theme.texts.titleMedium.font, lines.width)
                        color: Theme.colors.onSurface
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Text {
            objectName: "termSubtitle"
            visible: text.length > 0
            width: lines.width
            text: heading.grid.subtitle
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: Theme.texts.bodySmall.font.pixelSize
            font.weight: Font.DemiBold
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }

        Flow {
            visible: heading.grid.showCategoryLine
            width: lines.width
            spacing: heading.grid.categoryBesideTranscription ? 8 : 4
            flow: Flow.LeftToRight
            Text {
                objectName: "termCategory"
                visible: text.length > 0
                // Beside the transcription it keeps its own width (undefined resets the width to
                // the implicit one; binding it to implicitWidth loops while the text lays out),
                // else it takes the line and the transcription goes below.
                width: heading.grid.categoryBesideTranscription || heading.grid.transcriptionPlaceholder ? undefined : lines.width
                text: heading.grid.category
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "termTranscription"
                visible: text.length > 0
                text: heading.grid.transcription
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            ContainerSkeleton {
                visible: heading.grid.transcriptionPlaceholder
                width: 40
                height: 12
            }
        }

        SoundsLikeLine {
            visible: heading.grid.showSoundsLike
            width: lines.width
            horizontalAlignment: Text.AlignLeft
            languageCode: heading.grid.soundsLikeLanguage
            readerLanguageCode: heading.grid.soundsLikeReader
            term: heading.grid.soundsLikeTerm
            transcription: heading.grid.soundsLikeTranscription
        }

        Item {
            visible: heading.grid.showFooter
            width: lines.width
            height: heading.grid.footerText.length > 0 ? footer.implicitHeight : 12
            ContainerSkeleton {
                visible: heading.grid.footerText.length === 0
                width: 40
                height: 12
            }
            TextToSpeechShine {
                text: heading.grid.translationHeading ? heading.grid.text : ""
                locale: heading.grid.locale
                width: footer.width
                height: footer.height
                Text {
                    id: footer
                    objectName: "termFooter"
                    width: lines.width
                    text: heading.grid.footerText
                    font.family: Theme.texts.bodySmall.font.family
                    font.pixelSize: Theme.texts.bodySmall.font.pixelSize
                    font.bold: heading.grid.footerBold
                    color: Theme.colors.onSurface
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
