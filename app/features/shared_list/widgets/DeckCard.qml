import QtQuick
import Tavirol

// A deck as a card: its cover with a chip (hidden, else its visibility), its title, who
// made it, its word count and how often it was opened. A tap anywhere runs `tapped`.
Rectangle {
    id: card
    property var coverUrls: []
    property var coverWords: []
    property string title: ""
    property string subtitle: ""
    property real wordCount: 0
    property real openedCount: 0
    // "private", "link", "public" or "" (none)
    property string visibility: ""
    property bool hidden: false
    readonly property string chipKey: DeckCoverKit.chipKey(card.hidden, card.visibility)
    signal tapped()
    width: 160
    implicitHeight: texts.y + texts.height + 12
    height: implicitHeight
    radius: 18
    color: Theme.colors.surfaceContainerHighest

    // The card's rounding shapes the cover's top corners (a clip would cut them square).
    DeckCover {
        id: cover
        objectName: "deckCardCover"
        width: card.width
        height: 104
        topRadius: card.radius
        bottomRadius: 0
        urls: card.coverUrls
        words: card.coverWords
    }
    DeckChip {
        objectName: "deckCardChip"
        x: 8
        y: 8
        maxWidth: card.width - 16
        visible: card.chipKey !== ""
        label: card.chipKey !== "" ? I18n.t(card.chipKey) : ""
    }
    Column {
        id: texts
        x: 12
        y: cover.height + 10
        width: card.width - 24
        Text {
            objectName: "deckCardTitle"
            width: parent.width
            text: card.title
            font: Theme.texts.titleSmall.font
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 4 }
        Text {
            width: parent.width
            text: card.subtitle
            font: Theme.texts.bodySmall.font
            elide: Text.ElideRight
            color: Theme.colors.onSurfaceVariant
        }
        Item { width: 1; height: 4 }
        Text {
            width: parent.width
            text: I18n.plural("models.words.displayName", card.wordCount, [String(card.wordCount)])
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: Theme.texts.bodySmall.font.pixelSize
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 2 }
        Text {
            width: parent.width
            text: I18n.tArgs("shared_list.deck.opened", [String(card.openedCount)])
            font: Theme.texts.labelSmall.font
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.colors.onSurfaceVariant
        }
    }
    MouseArea {
        objectName: "deckCardTapArea"
        anchors.fill: parent
        onClicked: card.tapped()
    }
}
