pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Up to six lines of a card: the word in bold and its meaning under it.
Column {
    id: list
    property var words: []
    spacing: 8
    Repeater {
        model: list.words
        delegate: Rectangle {
            id: line
            required property var modelData
            width: list.width
            height: 52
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
