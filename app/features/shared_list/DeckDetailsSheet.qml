import QtQuick
import Tavirol

// Renames a deck and edits its share's description (only a shared deck has one). The name's
// problem shows after the first save attempt, then on every keystroke.
Column {
    id: sheet
    objectName: "deckDetailsSheet"
    // DeckSheetArgs: the deck and its share, or none.
    property var routeExtra: null
    property int sheetKey: 0
    width: parent ? parent.width : 342
    spacing: 0

    DeckDetailsModel {
        id: details
        routeExtra: sheet.routeExtra
        onCloseRequested: AppNavigation.closeSheet(sheet.sheetKey)
    }

    Text {
        width: sheet.width
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.deck.details_title")
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
    }
    Item { width: 1; height: 16 }
    DeckTextField {
        id: nameField
        objectName: "deckDetailsName"
        width: sheet.width
        label: I18n.t("shared_list.new.name")
        error: details.nameError
        maxLength: 25
        text: details.name
        startFocused: true
        onEdited: value => details.name = value
        onAccepted: descriptionField.focusField()
    }
    Item { width: 1; height: 8 }
    DeckTextField {
        id: descriptionField
        objectName: "deckDetailsDescription"
        width: sheet.width
        label: I18n.t("shared_list.step1.description")
        multiLine: true
        maxLength: 200
        fieldEnabled: details.descriptionEnabled
        text: details.description
        onEdited: value => details.description = value
    }
    Item { width: 1; height: 16 }
    AppButton {
        objectName: "deckDetailsSave"
        width: sheet.width
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: !details.saving
        text: I18n.t("common.actions.save")
        onClicked: details.save()
    }
}
