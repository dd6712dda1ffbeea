pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The labelled fields of a term written by hand, each bound both ways to a caller's form
// control (a FormControl: its "value" and "enabled"). Without a definition control, three sections: term, translation, example.
Column {
    id: form
    objectName: "termAdditionManualForm"
    property var termControl: null
    property var translationControl: null
    property var exampleControl: null
    property var definitionControl: null
    spacing: 24

    component Section: Column {
        id: section
        property string label
        property string placeholder
        property var control: null
        property int maxLength: 80
        property int minLines: 1
        property string fieldName
        spacing: 8
        Text {
            text: section.label.toUpperCase()
            font: Theme.texts.labelMedium.font
            color: Theme.colors.onSurfaceVariant
        }
        CappedTextArea {
            objectName: section.fieldName
            maxLength: section.maxLength
            width: section.width
            enabled: section.control !== null && section.control.enabled
            placeholderText: section.placeholder
            text: section.control ? section.control.value : ""
            wrapMode: TextEdit.Wrap
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            topPadding: 12
            bottomPadding: 12 + (section.minLines - 1) * font.pixelSize * 1.2
            onTextChanged: {
                if (section.control && section.control.value !== text) section.control.value = text
            }
            background: Rectangle {
                radius: 12
                color: Theme.colors.surface
                border.color: Theme.colors.outlineVariant
                border.width: 1
            }
        }
    }

    Section {
        width: form.width
        fieldName: "manualTermField"
        label: I18n.t("termAddition.manual.term.label")
        placeholder: I18n.t("termAddition.manual.term.placeholder")
        control: form.termControl
    }
    Section {
        width: form.width
        fieldName: "manualTranslationField"
        label: I18n.t("termAddition.manual.translation.label")
        placeholder: I18n.t("termAddition.manual.translation.placeholder")
        control: form.translationControl
    }
    Section {
        visible: form.definitionControl !== null
        width: form.width
        fieldName: "manualDefinitionField"
        label: I18n.t("termAddition.manual.definition.label")
        placeholder: I18n.t("termAddition.manual.definition.placeholder")
        control: form.definitionControl
        maxLength: 256
        minLines: 4
    }
    Section {
        width: form.width
        fieldName: "manualExampleField"
        label: I18n.t("termAddition.manual.example.label")
        placeholder: I18n.t("termAddition.manual.example.placeholder")
        control: form.exampleControl
        maxLength: 256
        minLines: 4
    }
}
