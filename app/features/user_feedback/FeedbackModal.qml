import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The feedback form: topic, message, whether to attach the log, the error of the last
// attempt and the submit button. Everything is disabled and covered by the loading layer
// while sending; a success closes the form.
WithLoader {
    id: form
    objectName: "feedbackForm"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    loading: UserFeedbackViewModel.isLoading
    width: parent ? parent.width : 390
    implicitHeight: column.implicitHeight

    Connections {
        target: UserFeedbackViewModel
        function onCloseRequested() { AppNavigation.closeSheet(form.sheetKey, true) }
    }

    Column {
        id: column
        width: form.width
        leftPadding: 32
        rightPadding: 32
        topPadding: 24
        bottomPadding: 32
        spacing: 12
        readonly property real innerWidth: form.width - 64

        Text {
            objectName: "feedbackTitle"
            width: column.innerWidth
            text: I18n.t("userFeedback.modal.title")
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            text: I18n.t("userFeedback.modal.topicLabel")
            font: Theme.texts.titleSmall.font
            color: Theme.colors.onSurface
        }
        ModalSelector {
            objectName: "feedbackTopic"
            width: column.innerWidth
            enabled: !UserFeedbackViewModel.isLoading
            optionKeys: UserFeedbackViewModel.topicKeys
            currentIndex: UserFeedbackViewModel.topic
            placeholder: "userFeedback.modal.selectTopic"
            title: "userFeedback.modal.topicLabel"
            modalName: "userFeedbackForm"
            onChosen: index => UserFeedbackViewModel.setTopicIndex(index)
        }
        Text {
            text: I18n.t("userFeedback.modal.messageLabel")
            font: Theme.texts.titleSmall.font
            color: Theme.colors.onSurface
        }
        AppTextArea {
            id: message
            objectName: "feedbackMessage"
            width: column.innerWidth
            minLines: 3
            maxLines: 5
            maxLength: 1000
            enabled: !UserFeedbackViewModel.isLoading
            hint: I18n.t("userFeedback.modal.descriptionPlaceholder")
            hasError: UserFeedbackViewModel.validationError.length > 0
        }
        Text {
            objectName: "feedbackValidationError"
            visible: UserFeedbackViewModel.validationError.length > 0
            width: column.innerWidth
            text: UserFeedbackViewModel.validationError
            font: Theme.texts.bodySmall.font
            color: Theme.colors.error
            wrapMode: Text.Wrap
        }
        Row {
            objectName: "feedbackAttachLogs"
            spacing: 8
            enabled: !UserFeedbackViewModel.isLoading
            CheckBox {
                objectName: "feedbackAttachLogsBox"
                checked: UserFeedbackViewModel.attachLogs
                onToggled: UserFeedbackViewModel.setAttachLogs(checked)
            }
            Column {
                width: column.innerWidth - 56
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: I18n.t("userFeedback.modal.attachLogs")
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurface
                }
                Text {
                    width: parent.width
                    text: I18n.t("userFeedback.modal.attachLogsDescription")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                TapHandler { onTapped: UserFeedbackViewModel.setAttachLogs(!UserFeedbackViewModel.attachLogs) }
            }
        }
        Rectangle {
            objectName: "feedbackError"
            visible: UserFeedbackViewModel.error.length > 0
            width: column.innerWidth
            height: errorText.implicitHeight + 24
            radius: 8
            color: Theme.colors.errorContainer
            Text {
                id: errorText
                x: 12
                y: 12
                width: parent.width - 24
                text: "⚠ " + UserFeedbackViewModel.error
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onErrorContainer
                wrapMode: Text.Wrap
            }
        }
        AppButton {
            objectName: "feedbackSubmit"
            width: column.innerWidth
            enabled: !UserFeedbackViewModel.isLoading
            text: I18n.t("userFeedback.modal.submitButton")
            presets: ["filledPrimary", "minimumSize:64"]
            onClicked: UserFeedbackViewModel.submitForm(message.text)
        }
    }
}
