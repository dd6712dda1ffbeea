pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The choice between a file and typed text: two cards side by side.
Column {
    id: method
    objectName: "importMethodSelectionStep"
    property WordsImportViewModel wizard: null
    spacing: 16

    Row {
        id: cards
        width: method.width
        spacing: 12
        Repeater {
            model: [
                { key: "file", icon: "download12", title: "words_import.methodSelectionStep.fileImport",
                  description: "words_import.methodSelectionStep.fileImportDescription" },
                { key: "text", icon: "edit16", title: "words_import.methodSelectionStep.textImport",
                  description: "words_import.methodSelectionStep.textImportDescription" }
            ]
            delegate: Rectangle {
                id: card
                required property var modelData
                objectName: "importMethod_" + String(card.modelData.key)
                width: (cards.width - cards.spacing) / 2
                height: 168
                radius: 24
                color: "transparent"
                border.width: 1
                border.color: Theme.colors.outline
                Column {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    ImageAsset {
                        width: 32
                        height: 32
                        source: Assets.icon(String(card.modelData.icon))
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: I18n.t(String(card.modelData.title))
                        font: Theme.texts.titleMedium.font
                        color: Theme.colors.onSurface
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: I18n.t(String(card.modelData.description))
                        font: Theme.texts.bodySmall.font
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (!method.wizard) return;
                        if (String(card.modelData.key) === "file") method.wizard.selectFileImportMode();
                        else method.wizard.selectTextImportMode();
                        method.wizard.nextStep();
                    }
                }
            }
        }
    }
    Text {
        width: method.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: I18n.t("words_import.methodSelectionStep.description")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
}
