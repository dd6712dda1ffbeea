pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Up to six lines of a card: the word in bold and its meaning under it. Only the lines that
// fit in the card's body show, so that none runs into the call to join at the bottom.
Column {
    id: list
    property var words: []
    readonly property int lineHeight: 52
    readonly property int fitting: list.parent
                                   ? Math.max(0, Math.floor((list.parent.height - list.y + list.spacing) / (list.lineHeight + list.spacing)))
                                   : 6
    spacing: 8
    Repeater {
        model: Array.from(list.words).slice(0, Math.min(6, list.fitting))
        delegate: Rectangle {
            id: line
            objectName: "shareCardWordLine"
            required property var modelData
            width: list.width
            height: list.lineHeight
            radius: 14
            color: "#FFFFFF"
            Text {
                x: 14
                y: 7
                width: line.width - 28
                text: String(line.modelData.word)
                elide: Text.ElideRight
                font: Theme.texts.titleMedium.font
                color: "#161613"
            }
            Text {
                x: 14
                y: 29
                width: line.width - 28
                text: String(line.modelData.meaning)
                elide: Text.ElideRight
                font: Theme.texts.bodySmall.font
                color: "#6E6A58"
            }
        }
    }
}
