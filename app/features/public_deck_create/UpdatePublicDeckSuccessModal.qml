import QtQuick
import Tavirol

// Saves the changes of a deck as it opens: a loading state, then the saved deck with its
// share button; or the failure with a retry and the way back to the editor.
Item {
    id: sheet
    objectName: "updatePublicDeckSuccessModal"
    property int sheetKey: 0
    property PublicDeckResultModel model: null
    width: parent ? parent.width : 326
    implicitHeight: sheet.model && sheet.model.status === "loading" ? loading.implicitHeight
                    : sheet.model && sheet.model.status === "error" ? failure.implicitHeight : done.implicitHeight

    Column {
        id: loading
        objectName: "publicDeckResultLoading"
        visible: sheet.model && sheet.model.status === "loading"
        width: sheet.width
        Item { width: 1; height: 24 }
        Loading { width: 200; height: 200; size: 200; anchors.horizontalCenter: parent.horizontalCenter; backgroundColor: Theme.colors.surfaceContainerHighest }
        Item { width: 1; height: 24 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("public_deck.update.loadingTitle")
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 40 }
    }
    PublicDeckResultError {
        id: failure
        visible: sheet.model && sheet.model.status === "error"
        width: sheet.width
        titleKey: "public_deck.update.errorTitle"
        textKey: "public_deck.update.errorText"
        sheetKey: sheet.sheetKey
        model: sheet.model
    }
    Column {
        id: done
        objectName: "publicDeckResultDone"
        visible: sheet.model && sheet.model.status === "done"
        // 32 to the sides
        x: 32
        width: sheet.width - 64
        Item { width: 1; height: 24 }
        Image { width: 90; height: 90; source: Assets.icon("successStar90"); anchors.horizontalCenter: parent.horizontalCenter }
        Item { width: 1; height: 24 }
        Text {
            objectName: "publicDeckResultTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: sheet.model ? I18n.tArgs("public_deck.update.successTitle", [sheet.model.deckName]) : ""
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        PublicDeckShareButton {
            objectName: "publicDeckResultShare"
            onClicked: sheet.model.share()
        }
        Item { width: 1; height: 40 }
    }
}
