import QtQuick
import Tavirol

// A saved term as a word card, with a switch for each detail. Give `termId` (a term of the
// current deck) or a `model` that a screen keeps. Extra corner buttons go after the play
// button; footer content goes into `footer`. The tile takes no taps itself.
Item {
    id: tile
    objectName: "termTile"
    property TermTileModel model: own
    property alias termId: own.termId
    default property alias actions: extraActions.data
    property alias footer: footerContent.data
    property alias hasFooter: own.hasFooter
    property alias showTerm: own.showTerm
    property alias showTranslation: own.showTranslation
    property alias showPartOfSpeech: own.showPartOfSpeech
    property alias showTranscription: own.showTranscription
    property alias showSoundsLike: own.showSoundsLike
    property alias showPicture: own.showPicture
    property alias showDefinition: own.showDefinition
    property alias showExample: own.showExample
    property alias showAudioButton: own.showAudioButton
    property alias showProgress: own.showProgress
    property alias opensTermSheet: own.opensTermSheet
    property alias showProgressWithFooter: own.showProgressWithFooter
    property alias backgroundColor: layout.backgroundColor
    property alias borderColor: layout.borderColor
    property alias borderWidth: layout.borderWidth
    implicitHeight: layout.implicitHeight

    TermTileModel { id: own }

    WordCardLayout {
        id: layout
        width: tile.width
        height: tile.height
        content: tile.model.content
        hasFooter: tile.model.footerRow
        hasMore: tile.model.moreShown
        onMoreClicked: tile.model.openTermSheet()
        footer: Column {
            width: parent ? parent.width : 0
            spacing: 10
            TermTileProgress {
                objectName: "termTileFooterProgress"
                visible: tile.model.footerProgress
                width: parent.width
                lastReview: tile.model.lastReview
                nextReview: tile.model.nextReview
                memoryStability: tile.model.memoryStability
                isNew: tile.model.isNew
                learned: tile.model.learned
            }
            Item {
                id: footerContent
                visible: tile.model.footerContent
                width: parent.width
                height: childrenRect.height
            }
        }
        Row {
            TermPlayAudioButton {
                objectName: "termTileAudio"
                visible: tile.model.audioShown
                size: 40
                colorStyle: "transparent"
                text: tile.model.audioText
                locale: tile.model.audioLocale
            }
            Row { id: extraActions }
        }
    }
}
