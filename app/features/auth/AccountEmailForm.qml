import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The e-mail form of sign-up and linking: the name, e-mail and password fields and the
// full-width button. The form scrolls; a loading overlay covers it while the request runs.
Rectangle {
    id: form
    property AuthScreenModel model
    property string initialName
    signal nameEdited(string name)
    signal submitted(string name, string email, string password)
    color: Theme.pageBackground

    WithLoader {
        anchors.fill: parent
        loading: form.model ? form.model.loading : false

        CustomAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: I18n.t("auth_pages.signupWithEmail.pageTitle")
        }
        Flickable {
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
            contentHeight: fields.implicitHeight + 48
            clip: true
            Column {
                id: fields
                x: 24
                y: 24
                width: form.width - 48
                spacing: 16
                AccountTextField {
                    id: name
                    objectName: "nameField"
                    width: fields.width
                    label: I18n.t("fields.name.label")
                    text: form.initialName
                    onEdited: text => form.nameEdited(text)
                }
                EmailTextField {
                    id: email
                    width: fields.width
                    errorText: form.model ? form.model.emailError : ""
                }
                PasswordTextField {
                    id: password
                    width: fields.width
                    errorText: form.model ? form.model.passwordError : ""
                }
                AppButton {
                    objectName: "accountEmailSubmit"
                    width: fields.width
                    height: 64
                    text: I18n.t("auth_pages.signupWithEmail.actionButton")
                    onClicked: form.submitted(name.text, email.text, password.text)
                }
            }
        }
    }
}
