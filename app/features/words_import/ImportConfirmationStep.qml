pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The summary before the import: how many words go where, the pairs' counts of a file,
// every found pair, and the import button (the wizard closes once the import has run).
Column {
    id: confirm
    objectName: "importConfirmationStep"
    property WordsImportViewModel wizard: null
    spacing: 12

    Rectangle {
        width: confirm.width
        height: summary.implicitHeight + 32
        radius: 12
        color: Theme.withOpacity(Theme.colors.primary, 0.1)
        border.width: 1
        border.color: Theme.withOpacity(Theme.colors.primary, 0.3)
        Column {
            id: summary
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Row {
                spacing: 8
                ImageAsset {
                    width: 24
                    height: 24
                    source: Assets.icon("info24")
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.t("words_import.confirmationStep.title")
                    font.pixelSize: Theme.texts.titleMedium.font.pixelSize
                    font.weight: Font.DemiBold
                    color: Theme.colors.primary
                }
            }
            Text {
                objectName: "importSummary"
                width: summary.width
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                readonly property string count: "<b><font color='" + Theme.colors.primary + "'>" + (confirm.wizard ? confirm.wizard.draftCount : 0) + "</font></b>"
                text: !confirm.wizard ? "" : confirm.wizard.isFileImport
                    ? "Importing " + count + " words"
                    : "Importing " + count + " words in <b><font color='" + Theme.colors.primary + "'>"
                      + LanguageViews.pairLabel(confirm.wizard.selectedLanguagePair)
                      + "</font></b> deck linking to the <b><font color='" + Theme.colors.primary + "'>\""
                      + confirm.wizard.selectedWordListName + "\"</font></b> word list"
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
            Repeater {
                model: confirm.wizard && confirm.wizard.isFileImport ? confirm.wizard.languagePairCounts : []
                delegate: Item {
                    id: countLine
                    required property var modelData
                    width: summary.width
                    height: 24
                    Text {
                        width: parent.width - 60
                        elide: Text.ElideRight
                        text: I18n.locale.length >= 0 ? LanguageViews.pairLabel(String(countLine.modelData.pair)) : ""
                        font: Theme.texts.bodyMedium.font
                        color: Theme.colors.onSurface
                    }
                    Text {
                        anchors.right: parent.right
                        text: String(countLine.modelData.count)
                        font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
                        font.bold: true
                        color: Theme.colors.primary
                    }
                }
            }
        }
    }
    Text {
        text: I18n.t("words_import.confirmationStep.previewTitle")
        font: Theme.texts.titleSmall.font
        color: Theme.colors.onSurface
    }
    WordsImportPreview {
        width: confirm.width
        drafts: confirm.wizard ? confirm.wizard.previewDrafts : []
        total: confirm.wizard ? confirm.wizard.draftCount : 0
        showMore: true  // past the first 500
    }
    ImportLeftOutBox {
        width: confirm.width
        groups: confirm.wizard ? confirm.wizard.leftOutGroups : []
    }
    AppButton {
        objectName: "importExecute"
        width: confirm.width
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: confirm.wizard !== null && confirm.wizard.isReadyForImport
        text: I18n.t("common.actions.import")
        onClicked: confirm.wizard.executeImport()
    }
}
