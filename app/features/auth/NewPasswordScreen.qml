import QtQuick
import Tavirol

// A form for a new password that has no effect yet: two password fields without rules
// and a button that only checks the form, which always passes. Nothing is sent.
Rectangle {
    id: screen
    objectName: "newPasswordScreen"
    color: Theme.pageBackground

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("auth_pages.setNewPassword.pageTitle")
    }
    Column {
        anchors { left: parent.left; right: parent.right; top: bar.bottom }
        anchors.margins: 24
        spacing: 16
        PasswordTextField { objectName: "newPasswordField"; width: parent.width }
        PasswordTextField { objectName: "repeatPasswordField"; width: parent.width }
    }
    AppButton {
        objectName: "newPasswordButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.margins: 24
        height: 64
        text: I18n.t("auth_pages.setNewPassword.actionButton")
    }
}
