pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// How to add words to a deck: pick from the user's words or add a new one; a choice closes
// the sheet, then runs.
Column {
    id: sheet
    objectName: "addDeckWordsSheet"
    property MyDeckModel deck: null
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 12

    Text {
        width: sheet.width
        text: I18n.t("shared_list.step2.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Repeater {
        model: [
            {name: "pick", title: "shared_list.new.pick", text: "shared_list.add_words.pick_text"},
            {name: "addNew", title: "shared_list.new.add_word", text: "shared_list.add_words.new_text"}
        ]
        delegate: Rectangle {
            id: choice
            required property var modelData
            objectName: "addDeckWords_" + String(choice.modelData.name)
            width: sheet.width
            height: texts.height + 28
            radius: 18
            color: Theme.colors.surfaceContainerHighest
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t(String(choice.modelData.title))
            Column {
                id: texts
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: I18n.t(String(choice.modelData.title))
                    font: Theme.texts.titleMedium.font
                    color: Theme.colors.onSurface
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: I18n.t(String(choice.modelData.text))
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    const deck = sheet.deck;
                    const pick = String(choice.modelData.name) === "pick";
                    AppNavigation.closeSheet(sheet.sheetKey);
                    if (!deck)
                        return;
                    if (pick)
                        deck.pickWords();
                    else
                        deck.addNewWord();
                }
            }
        }
    }
}
