import QtQuick
import Tavirol

// Who may open a deck: the three options (a choice shares the deck with it at once), the
// checking note while public is asked for, the link in a box while the deck is shared and
// not private, and done.
Column {
    id: sheet
    objectName: "deckVisibilitySheet"
    // DeckSheetArgs: the deck.
    property var routeExtra: null
    property int sheetKey: 0
    width: parent ? parent.width : 342
    spacing: 16

    DeckVisibilityModel {
        id: who
        routeExtra: sheet.routeExtra
    }

    Text {
        width: sheet.width
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.who.title")
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
    }
    DeckVisibilityOptions {
        width: sheet.width
        current: who.visibility
        pending: who.pending
        onChosen: value => who.choose(value)
    }
    Text {
        objectName: "deckVisibilityChecking"
        width: sheet.width
        visible: who.checking
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.who.checking")
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }
    Rectangle {
        objectName: "deckVisibilityLinkBox"
        width: sheet.width
        visible: who.showsLink
        height: linkRow.implicitHeight + 24
        radius: 16
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.outlineVariant
        DeckLinkRow {
            id: linkRow
            x: 14
            width: parent.width - 28
            anchors.verticalCenter: parent.verticalCenter
            code: who.shareCode
        }
    }
    AppButton {
        objectName: "deckVisibilityDone"
        width: sheet.width
        presets: ["filledPrimary", "minimumSize:64"]
        text: I18n.t("common.actions.done")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey)
    }
}
