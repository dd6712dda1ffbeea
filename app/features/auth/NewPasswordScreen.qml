import QtQuick
import Tavirol

// The new password: the code of the reset mail and the password typed twice (the password
// fields without their rules), sent with the button at the bottom. A wrong or used code is
// an error toast and the screen stays.
Rectangle {
    id: screen
    objectName: "newPasswordScreen"
    color: Theme.pageBackground

    NewPasswordViewModel { id: model }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("auth_pages.setNewPassword.pageTitle")
    }
    Column {
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        anchors.margins: 24
        spacing: 16
        AccountTextField {
            id: code
            objectName: "resetCodeField"
            width: parent.width
            label: I18n.t("auth_pages.setNewPassword.codeLabel")
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        }
        PasswordTextField { id: password; objectName: "newPasswordField"; width: parent.width }
        PasswordTextField { id: repeated; objectName: "repeatPasswordField"; width: parent.width }
    }
    AppButton {
        objectName: "newPasswordButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.margins: 24
        height: 64
        text: I18n.t("auth_pages.setNewPassword.actionButton")
        onClicked: model.save(code.text, password.text, repeated.text)
    }
}
