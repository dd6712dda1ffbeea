import QtQuick
import Tavirol

// The user-name sheet: the field (20 characters at most, its rule's message or the
// server's refusal under it), a random name, and the change button.
Column {
    id: sheet
    objectName: "changeUsernameModal"
    property string initialName
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 390
    leftPadding: 40
    rightPadding: 40
    topPadding: 24
    bottomPadding: 24
    spacing: 0

    ChangeUsernameViewModel {
        id: form
        Component.onCompleted: form.start(sheet.initialName)
        onDone: AppNavigation.closeSheet(sheet.sheetKey, true)
    }

    Text {
        objectName: "changeUsernameTitle"
        width: sheet.width - 80
        text: I18n.t("profile.changeUsername.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 16 }
    Text {
        width: sheet.width - 80
        bottomPadding: 6
        text: I18n.t("profile.changeUsername.label")
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }
    Rectangle {
        width: sheet.width - 80
        height: field.implicitHeight + 24
        radius: 16
        color: "transparent"
        border.color: form.fieldError.length > 0 || form.serverError.length > 0 ? Theme.colors.error : Theme.colors.outlineVariant
        border.width: 1
        TextInput {
            id: field
            objectName: "usernameField"
            anchors { left: parent.left; leftMargin: 18; right: parent.right; rightMargin: 18; verticalCenter: parent.verticalCenter }
            text: form.username
            maximumLength: 20
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurface
            clip: true
            enabled: !form.busy
            onTextEdited: form.username = field.text
            onAccepted: form.change()
        }
    }
    Text {
        objectName: "usernameError"
        visible: text.length > 0
        width: sheet.width - 80
        topPadding: 6
        text: form.serverError.length > 0 ? form.serverError : form.fieldError
        font: Theme.texts.bodySmall.font
        color: Theme.colors.error
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Item { width: 1; height: 40 }
    AppButton {
        objectName: "generateUsernameButton"
        anchors.horizontalCenter: parent.horizontalCenter
        kind: "text"
        enabled: !form.busy
        text: I18n.t("profile.changeUsername.generateRandom")
        onClicked: form.generate()
    }
    Item { width: 1; height: 4 }
    AppButton {
        objectName: "changeUsernameButton"
        width: sheet.width - 80
        height: 64
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: !form.busy
        text: form.busy ? "" : I18n.t("profile.changeUsername.changeButton")
        onClicked: form.change()
        Loading {
            anchors.centerIn: parent
            visible: form.busy
            size: 28
            backgroundColor: "transparent"
        }
    }
}
