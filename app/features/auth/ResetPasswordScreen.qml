import QtQuick
import Tavirol

// The password reset: the introduction, the e-mail field, the button and the link to the
// new-password screen (for the code of the mail). No loading overlay: the button can be
// pressed again while a request runs.
Rectangle {
    id: screen
    objectName: "resetPasswordScreen"
    color: Theme.pageBackground

    ResetPasswordViewModel { id: model }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("auth_pages.resetPassword.pageTitle")
    }
    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        anchors.leftMargin: 44
        anchors.rightMargin: 44
        topPadding: 32
        spacing: 0
        Text {
            objectName: "resetPasswordIntroduction"
            width: column.width
            text: I18n.t("auth_pages.resetPassword.introduction")
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 32 }
        EmailTextField {
            id: email
            width: column.width
            errorText: model.emailError
        }
        Item { width: 1; height: 16 }
        AppButton {
            objectName: "resetPasswordButton"
            width: column.width
            height: 64
            text: I18n.t("auth_pages.resetPassword.actionButton")
            onClicked: model.sendReset(email.text)
        }
        Item { width: 1; height: 24 }
        Text {
            objectName: "haveCodeLink"
            text: I18n.t("auth_pages.resetPassword.haveCodeLink")
            font: Theme.texts.labelLarge.font
            color: Theme.colors.primary
            TapHandler { onTapped: model.openNewPassword() }
        }
    }
}
