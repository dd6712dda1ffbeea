import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The e-mail log-in: the e-mail and password fields (only the e-mail is checked), the link
// to the password reset and the log-in button. The form scrolls; a loading overlay covers
// it while the request runs.
Rectangle {
    id: screen
    objectName: "logInScreen"
    color: Theme.pageBackground

    SignInViewModel { id: model }

    WithLoader {
        anchors.fill: parent
        loading: model.loading

        CustomAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: I18n.t("auth_pages.signinWithEmail.pageTitle")
        }
        Flickable {
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
            contentHeight: form.implicitHeight + 32
            clip: true
            Column {
                id: form
                x: 24
                y: 24
                width: screen.width - 48
                spacing: 16
                EmailTextField {
                    id: email
                    width: form.width
                    errorText: model.emailError
                }
                PasswordTextField {
                    id: password
                    width: form.width
                    errorText: model.passwordError
                }
                Text {
                    objectName: "forgotPasswordLink"
                    text: I18n.t("auth_pages.login.forgotPasswordLink")
                    font: Theme.texts.labelLarge.font
                    color: Theme.colors.primary
                    TapHandler { onTapped: model.openResetPassword() }
                }
                AppButton {
                    objectName: "logInButton"
                    width: form.width
                    height: 64
                    text: I18n.t("common.actions.login")
                    onClicked: model.logIn(email.text, password.text)
                }
            }
        }
    }
}
