pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The body of a sheet that offers ways to go on: the title, one tile per choice (a tap
// only chooses it; the first is chosen at first) and the continue button, which runs
// `confirmed` with the chosen index.
Column {
    id: choices
    property string title
    // [{name, icon, title, text}]; the titles and texts are translation keys.
    property var options: []
    property int chosen: 0
    signal confirmed(int index)
    spacing: 0

    Text {
        width: choices.width
        wrapMode: Text.WordWrap
        text: choices.title
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
    }
    Item { width: 1; height: 16 }
    Column {
        width: choices.width
        spacing: 10
        Repeater {
            model: choices.options
            delegate: DeckOptionTile {
                required property var modelData
                required property int index
                objectName: "deckChoice_" + String(modelData.name)
                width: choices.width
                icon: String(modelData.icon)
                title: I18n.t(String(modelData.title))
                text: I18n.t(String(modelData.text))
                selected: choices.chosen === index
                onTapped: choices.chosen = index
            }
        }
    }
    Item { width: 1; height: 16 }
    AppButton {
        objectName: "deckChoicesContinue"
        width: choices.width
        presets: ["filledPrimary", "minimumSize:64"]
        text: I18n.tCapitalized("common.actions.continue")
        onClicked: choices.confirmed(choices.chosen)
    }
}
