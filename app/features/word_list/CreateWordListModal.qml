import QtQuick
import Tavirol

// The form of a new list: its name (at most 16 characters) with the refusal under it, and
// the create button; the form closes once the list is made.
Column {
    id: sheet
    objectName: "createWordListModal"
    property WordListViewModel view: null
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 16

    CreateWordListModel {
        id: form
        view: sheet.view
        onCreated: AppNavigation.closeSheet(sheet.sheetKey)
    }

    Text {
        text: I18n.t("wordList.createModal.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Column {
        width: sheet.width
        spacing: 6
        Rectangle {
            width: sheet.width
            height: 56
            radius: 12
            color: "transparent"
            border.width: name.activeFocus ? 2 : 1
            border.color: form.error.length > 0 ? Theme.colors.error : (name.activeFocus ? Theme.colors.primary : Theme.colors.outline)
            TextInput {
                id: name
                objectName: "createWordListName"
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                maximumLength: 16
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
                focus: true
                Component.onCompleted: name.forceActiveFocus()
                onAccepted: form.create(name.text)
            }
        }
        Text {
            objectName: "createWordListError"
            width: sheet.width
            visible: form.error.length > 0
            text: form.error
            wrapMode: Text.Wrap
            font: Theme.texts.bodySmall.font
            color: Theme.colors.error
        }
    }
    AppButton {
        objectName: "createWordListSubmit"
        width: sheet.width
        presets: ["filledPrimary", "minimumSize:56"]
        enabled: !form.saving
        text: I18n.t("wordList.createModal.createButton")
        onClicked: form.create(name.text)
    }
}
