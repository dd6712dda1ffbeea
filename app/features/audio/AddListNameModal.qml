import QtQuick
import Tavirol

// The name sheet of a new audio list: the title, the name field (32 characters at most,
// with the check's error under it) and the create button, which checks the name and goes
// on to the loader.
Column {
    id: sheet
    objectName: "addListNameModal"
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 16

    RecordingNameViewModel {
        id: naming
        onAccepted: {
            AppNavigation.closeSheet(sheet.sheetKey);
            AppNavigation.pushNamed("createRecordingLoader");
        }
    }

    Text {
        objectName: "addListNameTitle"
        width: sheet.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: I18n.t("recordings_page.createListModal.enterTheName")
        font.family: "Roboto Condensed"
        font.pixelSize: Theme.texts.titleLarge.font.pixelSize
        font.weight: Font.Bold
        color: Theme.colors.onSurface
    }
    Column {
        width: sheet.width
        spacing: 4
        // The outlined field: the outline-variant border on the sheet's colour, the error
        // colour while the name has an error; no placeholder.
        Rectangle {
            objectName: "recordingNameFrame"
            width: parent.width
            height: 56
            radius: 16
            color: Theme.colors.surfaceContainerHighest
            border.width: 1
            border.color: naming.error.length > 0 ? Theme.colors.error : Theme.colors.outlineVariant
            TextInput {
                id: field
                objectName: "recordingNameField"
                anchors { left: parent.left; leftMargin: 16; right: counter.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
                maximumLength: naming.maxLength
                clip: true
                focus: true
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextChanged: naming.updateName(field.text)
                Component.onCompleted: field.forceActiveFocus()
            }
            Text {
                id: counter
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                text: field.text.length + "/" + naming.maxLength
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
            }
        }
        Text {
            objectName: "recordingNameError"
            visible: naming.error.length > 0
            width: parent.width
            wrapMode: Text.WordWrap
            text: naming.error
            font: Theme.texts.bodySmall.font
            color: Theme.colors.error
        }
    }
    Item {
        visible: naming.error.length === 0
        width: 1
        height: 4
    }
    AppButton {
        objectName: "createListButton"
        width: sheet.width
        presets: [field.text.length > 0 ? "filledPrimary" : "filledTertiary", "minimumSize:64"]
        opacity: 1
        text: I18n.t("recordings_page.createListModal.createList")
        onClicked: {
            AppHaptics.lightImpact();
            naming.create(field.text);
        }
    }
}
