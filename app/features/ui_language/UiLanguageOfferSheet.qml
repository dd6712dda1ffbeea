import QtQuick
import Tavirol

// The offer to switch the interface language: switching closes the sheet with true,
// keeping with false.
Column {
    id: sheet
    objectName: "uiLanguageOfferSheet"
    property string currentName
    property string proposedName
    property int sheetKey: 0
    width: parent ? parent.width : 390
    leftPadding: 32
    rightPadding: 32
    topPadding: 24
    bottomPadding: 32

    Text {
        objectName: "uiLanguageOfferTitle"
        width: sheet.width - 64
        text: I18n.tArgs("ui_languages.offer.title", [sheet.proposedName])
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 24 }
    AppButton {
        objectName: "uiLanguageOfferSwitch"
        width: sheet.width - 64
        text: I18n.tArgs("ui_languages.offer.switchButton", [sheet.proposedName])
        presets: ["filledPrimary", "minimumSize:64"]
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, true)
    }
    Item { width: 1; height: 8 }
    AppButton {
        objectName: "uiLanguageOfferKeep"
        width: sheet.width - 64
        text: I18n.tArgs("ui_languages.offer.keepButton", [sheet.currentName])
        presets: ["filledTransparent", "minimumSize:64"]
        onClicked: AppNavigation.closeSheet(sheet.sheetKey, false)
    }
}
