import QtQuick
import Tavirol

// The file step: the template and the file choice; a file that parses moves on by itself.
Column {
    id: upload
    objectName: "importFileUploadStep"
    property WordsImportViewModel wizard: null
    spacing: 16

    Text {
        width: upload.width
        wrapMode: Text.Wrap
        text: I18n.t("words_import.fileUploadStep.description")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
    AppButton {
        objectName: "importDownloadTemplate"
        width: upload.width
        kind: "outlined"
        presets: ["minimumSize:64"]
        text: I18n.t("words_import.fileUploadStep.downloadTemplate")
        onClicked: if (upload.wizard) upload.wizard.downloadTemplate()
    }
    AppButton {
        objectName: "importChooseFile"
        width: upload.width
        presets: ["filledPrimary", "minimumSize:64"]
        text: I18n.t("words_import.fileUploadStep.chooseFile")
        onClicked: if (upload.wizard) upload.wizard.pickFile()
    }
    ImportErrorBox {
        width: upload.width
        message: upload.wizard ? upload.wizard.errorMessage : ""
    }
}
