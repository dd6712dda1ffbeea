import QtQuick
import Tavirol

// The password field: the text is hidden with "*" at first; the visibility button shows
// while the field has the focus or holds text and switches between hidden and shown.
AccountTextField {
    id: password
    objectName: "passwordField"
    property bool hidden: true
    readonly property bool showToggle: password.hasFocus || password.text.length > 0
    label: I18n.t("fields.password.label")
    echoMode: password.hidden ? TextInput.Password : TextInput.Normal
    inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
    trailingWidth: 40

    Image {
        objectName: "passwordVisibilityToggle"
        anchors.centerIn: parent
        visible: password.showToggle
        width: 24
        height: 24
        sourceSize { width: 24; height: 24 }
        source: Assets.icon(password.hidden ? "visibilityOn24" : "visibilityOff24")
        TapHandler { onTapped: password.hidden = !password.hidden }
    }
}
