pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The pair of the words: one tile per pair of the user's courses.
Column {
    id: pairs
    objectName: "languagePairSelectionStep"
    property WordsImportViewModel wizard: null
    spacing: 12

    Text {
        width: pairs.width
        wrapMode: Text.Wrap
        text: I18n.t("words_import.languagePairSelectionStep.title")
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }
    Repeater {
        model: pairs.wizard ? pairs.wizard.availableLanguagePairs : []
        delegate: Rectangle {
            id: tile
            required property string modelData
            readonly property bool chosen: pairs.wizard !== null && pairs.wizard.selectedLanguagePair === tile.modelData
            objectName: "importPair_" + tile.modelData
            width: pairs.width
            height: 56
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: tile.chosen ? Theme.colors.primary : Theme.withOpacity(Theme.colors.outline, 0.3)
            Row {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                AppRadioButton {
                    anchors.verticalCenter: parent.verticalCenter
                    selected: tile.chosen
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: tile.width - 160
                    elide: Text.ElideRight
                    text: I18n.locale.length >= 0 ? LanguageViews.pairLabel(tile.modelData) : ""
                    font.pixelSize: Theme.texts.bodyLarge.font.pixelSize
                    font.weight: tile.chosen ? Font.DemiBold : Font.Normal
                    color: tile.chosen ? Theme.colors.primary : Theme.colors.onSurface
                }
            }
            LanguagePairIcons {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                pair: tile.modelData
                flagSize: 24
                arrowSize: 12
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: pairs.wizard.selectLanguagePair(tile.modelData)
            }
        }
    }
    AppButton {
        objectName: "importPairContinue"
        width: pairs.width
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: pairs.wizard !== null && (pairs.wizard.isFileImport ? pairs.wizard.canProceedFromStep2 : pairs.wizard.canProceedFromStep1)
        text: I18n.tCapitalized("common.actions.continue")
        onClicked: pairs.wizard.nextStep()
    }
}
