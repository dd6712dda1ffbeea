import QtQuick
import Tavirol

// Where the new words of a deck come from: typed one by one, or picked from a list. The
// sheet closes with "addNew" or "pickFromGroup".
Column {
    id: sheet
    objectName: "createPublicDeckWordsSourceModal"
    property int sheetKey: 0
    width: parent ? parent.width : 326
    spacing: 16
    AppButton {
        objectName: "publicDeckAddNewOption"
        width: sheet.width
        presets: ["filledTertiary", "minimumSize:64"]
        text: I18n.t("public_deck.create.addWords.addNewOption")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, "addNew")
    }
    AppButton {
        objectName: "publicDeckPickFromGroupOption"
        width: sheet.width
        presets: ["filledTertiary", "minimumSize:64"]
        text: I18n.t("public_deck.create.addWords.pickFromGroupOption")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, "pickFromGroup")
    }
}
