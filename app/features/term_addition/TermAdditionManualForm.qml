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
        property int maxLines: 8
        property string fieldName
        spacing: 8
        Text {
            text: section.label.toUpperCase()
            font: Theme.texts.labelMedium.font
            color: Theme.colors.onSurfaceVariant
        }
        FontMetrics {
            id: metrics
            font: Theme.texts.bodyLarge.font
        }
        // The field grows with its text from its fewest to its most lines; past them it scrolls.
        ScrollView {
            id: scroller
            objectName: section.fieldName + "Box"
            readonly property real lineHeight: metrics.lineSpacing
            width: section.width
            height: Math.min(Math.max(area.contentHeight, section.minLines * scroller.lineHeight),
                             section.maxLines * scroller.lineHeight) + area.topPadding + area.bottomPadding
            clip: true
            background: Rectangle {
                radius: 12
                color: Theme.colors.surface
                border.color: Theme.colors.outlineVariant
                border.width: 1
            }
            CappedTextArea {
                id: area
                objectName: section.fieldName
                maxLength: section.maxLength
                enabled: section.control !== null && section.control.enabled
                placeholderText: section.placeholder
                text: section.control ? section.control.value : ""
                wrapMode: TextEdit.Wrap
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
                topPadding: 12
                bottomPadding: 12
                background: null
                onTextChanged: {
                    if (section.control && section.control.value !== text) section.control.value = text
                }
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
