pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The report of a wrong dictionary entry: what is wrong (chips), an optional comment and
// the send button; after a report was sent, the thank-you view.
Rectangle {
    id: sheet
    objectName: "wordReportSheet"
    property int sheetKey: 0
    property string word
    property string language
    property string translation
    property string translationLanguage
    property real senseId: 0
    readonly property WordReportSheetModel model: vm
    color: Theme.colors.surface
    implicitHeight: (vm.sent ? thanks.implicitHeight : form.implicitHeight) + 48
    width: parent ? parent.width : 390

    WordReportSheetModel {
        id: vm
        word: sheet.word
        language: sheet.language
        translation: sheet.translation
        translationLanguage: sheet.translationLanguage
        senseId: sheet.senseId
    }

    Column {
        id: form
        visible: !vm.sent
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: 16
        Text {
            text: I18n.t("wordReport.sheet.title")
            font: Theme.texts.titleLarge.font
            color: Theme.colors.onSurface
        }
        Rectangle {
            objectName: "wordReportWord"
            width: parent.width
            height: reported.implicitHeight + 24
            radius: 12
            color: Theme.colors.surfaceContainerHighest
            Row {
                id: reported
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                Text { text: vm.reportedWord; font: Theme.texts.titleMedium.font; color: Theme.colors.onSurface }
                Text {
                    visible: vm.reportedTranslation.length > 0
                    text: "  →  " + vm.reportedTranslation
                    font: Theme.texts.titleMedium.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
        Text {
            text: I18n.t("wordReport.sheet.question")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: vm.issues
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "wordReportIssue_" + chip.modelData.name
                    width: chipText.implicitWidth + 24
                    height: 36
                    radius: 18
                    opacity: vm.sending ? 0.5 : 1
                    color: chip.modelData.chosen ? Theme.colors.primary : Theme.colors.tertiary
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: (chip.modelData.chosen ? "✓ " : "") + I18n.t(chip.modelData.label)
                        font: Theme.texts.labelLarge.font
                        color: chip.modelData.chosen ? Theme.colors.onPrimary : Theme.colors.onTertiary
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !vm.sending
                        onClicked: vm.toggle(chip.modelData.name)
                    }
                }
            }
        }
        CappedTextArea {
            objectName: "wordReportComment"
            maxLength: 1000
            width: parent.width
            height: 96
            enabled: !vm.sending
            placeholderText: I18n.t("wordReport.sheet.commentHint")
            wrapMode: TextEdit.Wrap
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            onTextChanged: {
                vm.comment = text
            }
            background: Rectangle { radius: 12; color: Theme.colors.surfaceContainerHighest }
        }
        Text {
            objectName: "wordReportError"
            visible: vm.errorKey.length > 0
            text: vm.errorKey.length > 0 ? I18n.t(vm.errorKey) : ""
            font: Theme.texts.bodySmall.font
            color: Theme.colors.error
        }
        AppButton {
            objectName: "wordReportSend"
            width: parent.width
            enabled: vm.canSend
            // While sending, a progress indicator in place of the text.
            text: vm.sending ? "" : I18n.t("wordReport.sheet.send")
            onClicked: vm.send()
            BusyIndicator {
                objectName: "wordReportSending"
                anchors.centerIn: parent
                visible: vm.sending
                running: vm.sending
                width: 20
                height: 20
            }
        }
    }

    Column {
        id: thanks
        objectName: "wordReportThanks"
        visible: vm.sent
        x: 24
        y: 24
        width: sheet.width - 48
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: Theme.colors.primaryContainer
            Text { anchors.centerIn: parent; text: "✓"; font: Theme.texts.titleLarge.font; color: Theme.colors.primary }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.t("wordReport.thanks.title")
            font: Theme.texts.titleLarge.font
            color: Theme.colors.onSurface
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("wordReport.thanks.subtitle")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "wordReportDone"
            width: parent.width
            text: I18n.t("common.actions.done")
            onClicked: AppNavigation.closeSheet(sheet.sheetKey)
        }
    }
}
