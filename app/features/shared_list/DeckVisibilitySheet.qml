import QtQuick
import Tavirol

// Who may open a deck: the three options (a choice shares the deck with it), the link with
// its copy button while the deck is not private, and done.
Column {
    id: sheet
    objectName: "deckVisibilitySheet"
    property MyDeckModel deck: null
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 16

    Text {
        width: sheet.width
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.who.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    DeckVisibilityOptions {
        width: sheet.width
        current: sheet.deck ? sheet.deck.visibility : "private"
        pending: sheet.deck ? sheet.deck.pendingVisibility : ""
        onChosen: value => { if (sheet.deck) sheet.deck.changeVisibility(value); }
    }
    AppButton {
        objectName: "deckVisibilityCopyLink"
        visible: sheet.deck !== null && sheet.deck.hasShare && sheet.deck.visibility !== "private"
        width: sheet.width
        presets: ["filledTertiary", "minimumSize:56"]
        text: I18n.t("shared_list.manage.copy_link")
        onClicked: if (sheet.deck) sheet.deck.copyLink()
    }
    AppButton {
        objectName: "deckVisibilityDone"
        width: sheet.width
        presets: ["filledPrimary", "minimumSize:64"]
        text: I18n.t("common.actions.done")
        onClicked: AppNavigation.closeSheet(sheet.sheetKey)
    }
}
