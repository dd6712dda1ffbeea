import QtQuick
import Tavirol

// Asks before a deck is deleted. While the deletion runs it shows the loading state; a
// deletion closes the sheet with "deleted"; a failure shows the buttons again.
Item {
    id: sheet
    objectName: "deletePublicDeckConfirmationModal"
    property int sheetKey: 0
    property PublicDeckDeleteModel model: null
    width: parent ? parent.width : 326
    implicitHeight: sheet.model && sheet.model.isLoading ? loading.implicitHeight : ask.implicitHeight

    Connections {
        target: sheet.model
        function onDeleted() { AppNavigation.closeSheet(sheet.sheetKey, "deleted") }
    }

    Column {
        id: loading
        visible: sheet.model && sheet.model.isLoading
        width: sheet.width
        Item { width: 1; height: 24 }
        Loading { width: 200; height: 200; size: 200; anchors.horizontalCenter: parent.horizontalCenter; backgroundColor: Theme.colors.surfaceContainerHighest }
        Item { width: 1; height: 24 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("public_deck.delete.loadingTitle")
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 40 }
    }
    Column {
        id: ask
        visible: !(sheet.model && sheet.model.isLoading)
        // 32 to the sides
        x: 32
        width: sheet.width - 64
        Item { width: 1; height: 24 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("public_deck.delete.pageTitle")
            font: Theme.texts.displaySmall.font
            renderType: Theme.texts.displaySmall.renderType
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 12 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("public_deck.delete.description")
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "publicDeckDeleteFailed"
            visible: sheet.model && sheet.model.failed
            width: parent.width
            topPadding: 12
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("public_deck.delete.failed")
            font: Theme.texts.bodySmall.font
            color: Theme.colors.error
        }
        Item { width: 1; height: 32 }
        AppButton {
            objectName: "publicDeckDeleteSubmit"
            width: parent.width
            presets: ["filledTertiary", "minimumSize:64"]
            text: I18n.t("public_deck.delete.submitButton")
            labelView: Component {
                Text {
                    text: I18n.t("public_deck.delete.submitButton")
                    font: Theme.texts.titleMedium.font
                    color: Theme.colors.error
                }
            }
            onClicked: sheet.model.confirm()
        }
        Item { width: 1; height: 16 }
        AppButton {
            objectName: "publicDeckDeleteCancel"
            width: parent.width
            presets: ["filledPrimary", "minimumSize:64"]
            text: I18n.t("public_deck.delete.cancelButton")
            onClicked: AppNavigation.closeSheet(sheet.sheetKey)
        }
        Item { width: 1; height: 32 }
    }
}
