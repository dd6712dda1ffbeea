pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The typed pairs: the chosen pair and the rules, the text field (parsed after a pause),
// the first found pairs, the failure and the continue button.
Column {
    id: typed
    objectName: "importTextInputStep"
    property WordsImportViewModel wizard: null
    spacing: 12

    Repeater {
        model: [
            typed.wizard && typed.wizard.selectedLanguagePair.length > 0
                ? I18n.tArgs("words_import.textInputStep.languagePairTitle", [LanguageViews.pairLabel(typed.wizard.selectedLanguagePair)])
                : "",
            "•  " + I18n.t("words_import.textInputStep.instruction1"),
            "•  " + I18n.t("words_import.textInputStep.instruction2")
        ]
        delegate: Rectangle {
            id: card
            required property var modelData
            visible: String(card.modelData).length > 0
            width: typed.width
            height: visible ? line.implicitHeight + 20 : 0
            radius: 8
            color: Theme.withOpacity(Theme.colors.onSurface, 0.05)
            Text {
                id: line
                x: 12
                y: 10
                width: card.width - 24
                wrapMode: Text.Wrap
                text: String(card.modelData)
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
        }
    }
    Text {
        text: I18n.t("words_import.textInputStep.label")
        font: Theme.texts.titleSmall.font
        color: Theme.colors.onSurface
    }
    Rectangle {
        width: typed.width
        height: 5 * 20 + 24
        radius: 12
        color: Theme.withOpacity(Theme.colors.onSurface, 0.06)
        border.width: field.activeFocus ? 2 : 0
        border.color: Theme.colors.primary
        ScrollView {
            anchors.fill: parent
            anchors.margins: 12
            TextArea {
                id: field
                objectName: "importTextField"
                wrapMode: TextEdit.Wrap
                placeholderText: typed.wizard ? typed.wizard.textHint : ""
                placeholderTextColor: Theme.colors.onSurfaceVariant
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
                background: null
                padding: 0
                // The wizard's text with over-long lines cut: a paste goes to the wizard, so
                // that the field never lays out such a line whole.
                text: typed.wizard ? typed.wizard.fieldText : ""
                onTextChanged: if (typed.wizard && text !== typed.wizard.fieldText) typed.wizard.setTextContent(text)
                Keys.onPressed: function (event) {
                    if (!typed.wizard || !event.matches(StandardKey.Paste)) return;
                    event.accepted = true;
                    const at = typed.wizard.pasteText(field.selectionStart, field.selectionEnd);
                    field.cursorPosition = at;
                }
            }
        }
    }
    Text {
        visible: typed.wizard && typed.wizard.draftCount > 0
        text: typed.wizard ? I18n.plural("words_import.textInputStep.preview.title", typed.wizard.draftCount, [typed.wizard.draftCount]) : ""
        font: Theme.texts.titleSmall.font
        color: Theme.colors.onSurface
    }
    WordsImportPreview {
        width: typed.width
        drafts: typed.wizard ? typed.wizard.previewDrafts : []
        total: typed.wizard ? typed.wizard.draftCount : 0
        maxRows: 3
        showMore: true
    }
    ImportLeftOutBox {
        width: typed.width
        groups: typed.wizard ? typed.wizard.leftOutGroups : []
    }
    ImportErrorBox {
        width: typed.width
        message: typed.wizard ? typed.wizard.errorMessage : ""
    }
    AppButton {
        objectName: "importTextContinue"
        width: typed.width
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: typed.wizard !== null && typed.wizard.draftCount > 0
        text: I18n.tCapitalized("common.actions.continue")
        onClicked: typed.wizard.nextStep()
    }
}
