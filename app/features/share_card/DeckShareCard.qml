pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The deck card: the deck's title and owner, how many words it holds, and up to six of
// them with their pictures.
ShareCardFrame {
    id: card
    property string ownerName: ""
    property string title: ""
    // [{meaning, word, picture}] (picture: an address or "")
    property var words: []
    property real total: 0

    Text {
        width: parent.width
        text: card.title
        elide: Text.ElideRight
        font: Theme.texts.displaySmall.font
        color: "#161613"
    }
    Text {
        y: 40
        width: parent.width
        text: (card.ownerName !== "" ? card.ownerName + " · " : "")
              + I18n.plural("models.words.displayName", card.total, [String(card.total)])
        elide: Text.ElideRight
        font: Theme.texts.bodyMedium.font
        color: "#6E6A58"
    }
    Column {
        y: 76
        width: parent.width
        spacing: 8
        Repeater {
            model: card.words
            delegate: Rectangle {
                id: line
                required property var modelData
                readonly property bool hasPicture: String(line.modelData.picture || "") !== ""
                width: parent ? parent.width : 312
                height: 56
                radius: 14
                color: "#FFFFFF"
                Image {
                    id: picture
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    visible: line.hasPicture
                    source: line.hasPicture ? String(line.modelData.picture) : ""
                    fillMode: Image.PreserveAspectCrop
                    sourceSize { width: 120; height: 120 }
                    asynchronous: false
                }
                Text {
                    x: line.hasPicture ? 58 : 14
                    y: 8
                    width: line.width - x - 14
                    text: String(line.modelData.word)
                    elide: Text.ElideRight
                    font: Theme.texts.titleMedium.font
                    color: "#161613"
                }
                Text {
                    x: line.hasPicture ? 58 : 14
                    y: 30
                    width: line.width - x - 14
                    text: String(line.modelData.meaning)
                    elide: Text.ElideRight
                    font: Theme.texts.bodySmall.font
                    color: "#6E6A58"
                }
            }
        }
    }
}
