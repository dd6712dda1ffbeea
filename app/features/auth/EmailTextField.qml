import QtQuick
import Tavirol

// The e-mail field of the account forms (its rule is checked by the screen's view model
// when the form validates).
AccountTextField {
    objectName: "emailField"
    label: I18n.t("fields.email.label")
    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
}
