import QtQuick
import Tavirol

// One term of a word list: the shared term tile with the details the user chose, the
// answer statistics when the list is about answers, the bring-back button on the learned
// tab, the play button and menu, and the look of the selection mode (a tap selects).
Item {
    id: tile
    required property WordListViewModel view
    required property real termId
    required property bool selected
    required property bool learned
    required property string history
    required property string termText
    objectName: "wordListTile_" + tile.termText
    implicitHeight: card.implicitHeight

    // What the tile reads of its view, in one place and null-safe: a tile that the list is
    // still making, keeps for reuse or is about to delete may have no view for a moment.
    readonly property bool selectionMode: tile.view ? tile.view.selectionMode : false
    readonly property bool learnedTab: tile.view ? tile.view.learnedTab : false
    readonly property bool aboutAnswers: tile.view ? tile.view.aboutAnswers : false
    readonly property string answersFocus: tile.view ? tile.view.answersFocus : "none"
    readonly property var settings: tile.view && tile.view.card ? tile.view.card : ({})
    // whether the history holds an answer that counts (learned marks, "9", do not)
    readonly property bool countedAnswers: tile.history.replace(/9/g, "").length > 0

    TermTile {
        id: card
        width: tile.width
        termId: tile.termId
        showTerm: tile.settings.showTerm === true
        showTranslation: tile.settings.showTranslation === true
        showPartOfSpeech: tile.settings.showPartOfSpeech === true
        showTranscription: tile.settings.showTranscription === true
        showSoundsLike: tile.settings.showSoundsLike === true
        showPicture: tile.settings.showPicture === true
        showDefinition: tile.settings.showDefinition === true
        showExample: tile.settings.showExample === true
        showProgress: tile.settings.showMemoryBar === true && !tile.aboutAnswers
        showProgressWithFooter: !tile.aboutAnswers
        showAudioButton: false
        opensTermSheet: !tile.selectionMode
        hasFooter: answers.visible || bringBack.visible
        backgroundColor: tile.selectionMode && tile.selected ? Theme.withOpacity(Theme.colors.primary, 0.08) : Theme.colors.surface
        borderColor: !tile.selectionMode ? "transparent"
                     : tile.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outline, 0.32)
        borderWidth: !tile.selectionMode ? 0 : tile.selected ? 1.5 : 1
        footer: Row {
            width: parent ? parent.width : card.width - 32
            spacing: 8
            WordListAnswerStats {
                id: answers
                width: parent.width - (bringBack.visible ? bringBack.width + 8 : 0)
                visible: tile.aboutAnswers ? (!tile.learnedTab || tile.countedAnswers)
                                           : (tile.settings.showLearningStats === true && (tile.countedAnswers || tile.settings.showMemoryBar !== true))
                history: tile.history
                emphasis: tile.aboutAnswers ? tile.answersFocus : "none"
                showSuccessRate: !tile.learnedTab || !tile.aboutAnswers
                showNotPractised: !tile.learnedTab || !tile.aboutAnswers
            }
            // A small button in the primary-container colour: the refresh icon and the text,
            // both in the primary colour.
            AppButton {
                id: bringBack
                objectName: "wordListBringBack"
                visible: tile.learnedTab && tile.learned && !tile.selectionMode
                presets: ["small", "backgroundColor:" + Theme.colors.primaryContainer, "foregroundColor:" + Theme.colors.primary]
                text: I18n.t("word_list_page.learned.bring_back")
                labelView: Row {
                    spacing: 6
                    TintedIcon {
                        objectName: "wordListBringBackIcon"
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        source: Assets.icon("refresh24")
                        color: Theme.colors.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.t("word_list_page.learned.bring_back")
                        font: Theme.texts.bodyMedium.font
                        color: Theme.colors.primary
                    }
                }
                onClicked: if (tile.view) tile.view.bringBack(tile.termId)
            }
        }
        // The play button of the linked record's text (the tile's own is off), then the
        // menu, which slides in and fades in outside selection mode.
        TermPlayAudioButton {
            objectName: "wordListTileAudio"
            visible: card.model.audioLocale.length > 0
            size: 40
            colorStyle: "transparent"
            text: card.model.audioText
            locale: card.model.audioLocale
        }
        AnimatedActionReveal {
            objectName: "wordListTileMenuReveal"
            width: 40
            height: 40
            shown: !tile.selectionMode
            duration: 220
            ImageAsset {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: Assets.icon("menu24")
            }
            MouseArea {
                objectName: "wordListTileMenu"
                anchors.fill: parent
                onClicked: if (tile.view) tile.view.openTermActions(tile.termId)
            }
        }
    }

    // The selection mark over the top right corner, with the menu's slide and fade.
    AnimatedActionReveal {
        objectName: "wordListTileMarkReveal"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: -6
        width: 40
        height: 40
        shown: tile.selectionMode
        duration: 220
        TermDeckAddButton {
            id: mark
            objectName: "wordListTileMark"
            isAdded: tile.selected
            displayOnly: true
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: tile.selectionMode
        onClicked: if (tile.view) tile.view.toggleTerm(tile.termId)
    }
}
