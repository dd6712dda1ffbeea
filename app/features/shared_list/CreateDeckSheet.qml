import QtQuick
import Tavirol

// Starting a deck: a new one or one made from a list; the sign-up card instead for a user
// who is anonymous or not signed in.
Item {
    id: sheet
    objectName: "createDeckSheet"
    property int sheetKey: 0
    width: parent ? parent.width : 342
    implicitHeight: creator.signUpFirst ? signUp.implicitHeight : choices.implicitHeight

    CreateDeckModel {
        id: creator
        onCloseRequested: AppNavigation.closeSheet(sheet.sheetKey)
    }

    SignUpToShare {
        id: signUp
        width: sheet.width
        visible: creator.signUpFirst
        onSignUp: creator.signUp()
    }
    DeckChoices {
        id: choices
        width: sheet.width
        visible: !creator.signUpFirst
        title: I18n.t("shared_list.create.title")
        options: [
            {name: "newDeck", icon: "plus", title: "shared_list.create.new_deck", text: "shared_list.create.new_deck_text"},
            {name: "fromList", icon: "list", title: "shared_list.create.from_list_title", text: "shared_list.create.from_list_text"}
        ]
        onConfirmed: index => index === 0 ? creator.newDeck() : creator.fromList()
    }
}
