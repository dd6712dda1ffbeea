import QtQuick
import Tavirol

// The failure of a create or update: the title and text, and the two ways on: send the
// same deck again, or go back to the editor with it.
Column {
    id: failure
    property string titleKey
    property string textKey
    property int sheetKey: 0
    property PublicDeckResultModel model: null
    width: parent ? parent.width : 326
    spacing: 0
    Item { width: 1; height: 32 }
    Text {
        objectName: "publicDeckResultErrorTitle"
        width: failure.width
        text: I18n.t(failure.titleKey)
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 24 }
    Text {
        width: failure.width
        text: I18n.t(failure.textKey)
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 24 }
    AppButton {
        objectName: "publicDeckResultRetry"
        width: failure.width
        presets: ["filledPrimary", "minimumSize:64"]
        text: I18n.t("public_deck.create.retryButton")
        onClicked: failure.model.retry()
    }
    Item { width: 1; height: 12 }
    AppButton {
        objectName: "publicDeckResultBackToEditor"
        width: failure.width
        presets: ["filledTertiary", "minimumSize:64"]
        text: I18n.t("public_deck.create.backToEditorButton")
        onClicked: AppNavigation.closeSheet(failure.sheetKey, "editor")
    }
    Item { width: 1; height: 40 }
}
