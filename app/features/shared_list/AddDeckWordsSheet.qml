import QtQuick
import Tavirol

// How to add words to a deck: pick from the user's words or add a new one; a choice closes
// the sheet, then runs on the deck page.
DeckChoices {
    id: sheet
    objectName: "addDeckWordsSheet"
    property MyDeckModel deck: null
    property int sheetKey: 0
    width: parent ? parent.width : 342
    title: I18n.t("shared_list.step2.title")
    options: [
        {name: "pick", icon: "checkList", title: "shared_list.new.pick", text: "shared_list.add_words.pick_text"},
        {name: "addNew", icon: "search", title: "shared_list.new.add_word", text: "shared_list.add_words.new_text"}
    ]
    onConfirmed: index => {
        const deck = sheet.deck;
        AppNavigation.closeSheet(sheet.sheetKey);
        if (!deck)
            return;
        if (index === 0)
            deck.pickWords();
        else
            deck.addNewWord();
    }
}
