import QtQuick
import Tavirol

// One term of a word list: the shared term tile with the details the user chose, the
// answer statistics when the list is about answers, the bring-back button on the learned
// tab, and the look of the selection mode (a tap selects).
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

    readonly property var settings: tile.view.card

    TermTile {
        id: card
        width: tile.width
        termId: tile.termId
        showTerm: tile.settings.showTerm
        showTranslation: tile.settings.showTranslation
        showPartOfSpeech: tile.settings.showPartOfSpeech
        showTranscription: tile.settings.showTranscription
        showSoundsLike: tile.settings.showSoundsLike
        showPicture: tile.settings.showPicture
        showDefinition: tile.settings.showDefinition
        showExample: tile.settings.showExample
        showProgress: tile.settings.showMemoryBar && !tile.view.aboutAnswers
        showProgressWithFooter: !tile.view.aboutAnswers
        opensTermSheet: !tile.view.selectionMode
        hasFooter: answers.visible || bringBack.visible
        backgroundColor: tile.view.selectionMode && tile.selected ? Theme.withOpacity(Theme.colors.primary, 0.08) : Theme.colors.surface
        borderColor: !tile.view.selectionMode ? "transparent"
                     : tile.selected ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outline, 0.32)
        borderWidth: !tile.view.selectionMode ? 0 : tile.selected ? 1.5 : 1
        footer: Row {
            width: parent ? parent.width : card.width - 32
            spacing: 8
            WordListAnswerStats {
                id: answers
                width: parent.width - (bringBack.visible ? bringBack.width + 8 : 0)
                visible: tile.view.aboutAnswers ? (!tile.view.learnedTab || tile.history.replace(/9/g, "").length > 0)
                                                : (tile.settings.showLearningStats && (tile.history.replace(/9/g, "").length > 0 || !tile.settings.showMemoryBar))
                history: tile.history
                emphasis: tile.view.aboutAnswers ? tile.view.answersFocus : "none"
                showSuccessRate: !tile.view.learnedTab || !tile.view.aboutAnswers
                showNotPractised: !tile.view.learnedTab || !tile.view.aboutAnswers
            }
            AppButton {
                id: bringBack
                objectName: "wordListBringBack"
                visible: tile.view.learnedTab && tile.learned && !tile.view.selectionMode
                presets: ["small", "filledTertiary"]
                text: I18n.t("word_list_page.learned.bring_back")
                onClicked: tile.view.bringBack(tile.termId)
            }
        }
        Item {
            width: 40
            height: 40
            visible: !tile.view.selectionMode
            ImageAsset {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: Assets.icon("menu24")
            }
            MouseArea {
                objectName: "wordListTileMenu"
                anchors.fill: parent
                onClicked: tile.view.openTermActions(tile.termId)
            }
        }
    }

    TermDeckAddButton {
        visible: tile.view.selectionMode
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: -6
        isAdded: tile.selected
        displayOnly: true
    }

    MouseArea {
        anchors.fill: parent
        enabled: tile.view.selectionMode
        onClicked: tile.view.toggleTerm(tile.termId)
    }
}
