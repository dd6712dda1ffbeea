pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The deck card: who made the deck, its name, its language and size, up to six of its
// words with their pictures, a line for the words left over, the fetching mascot and an
// invitation to open the deck.
Rectangle {
    id: card
    // {"name", "flag"} of the language being learned.
    property var language: ({})
    property real now: 0
    property string ownerName: ""
    property string title: ""
    // [{meaning, word, picture}] (picture: an address or "")
    property var words: []
    property real total: 0
    readonly property string owner: card.ownerName.trim()
    readonly property string initial: ShareCardLayout.ownerInitial(card.owner)
    width: 360
    height: 640
    color: "#FFF1DC"
    Accessible.ignored: true

    Image {
        objectName: "deckShareCardMascot"
        x: card.width - 18 - 160
        y: 350
        width: 160
        height: 160 * (implicitHeight > 0 ? implicitHeight / Math.max(1, implicitWidth) : 1)
        fillMode: Image.PreserveAspectFit
        source: Assets.image("mascotFetchCard")
        sourceSize.width: 480
        asynchronous: false
    }

    Column {
        id: content
        x: 20
        y: 22
        width: card.width - 40
        height: card.height - 22 - 236

        // The owner.
        Row {
            spacing: 10
            width: content.width
            Rectangle {
                objectName: "deckShareCardOwnerCircle"
                width: 40
                height: 40
                radius: 20
                color: "#F5C842"
                ShareCardText {
                    objectName: "deckShareCardOwnerInitial"
                    anchors.centerIn: parent
                    visible: card.initial !== ""
                    size: 18
                    weight: Font.Bold
                    text: card.initial
                }
                PawPrint {
                    objectName: "deckShareCardOwnerPaw"
                    anchors.centerIn: parent
                    visible: card.initial === ""
                    width: 20
                    height: 20
                    color: "#161613"
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: content.width - 50
                ShareCardText {
                    objectName: "deckShareCardOwnerName"
                    width: parent.width
                    size: 15
                    weight: Font.Bold
                    text: card.owner !== "" ? card.owner : I18n.t("shared_list.card.someone")
                }
                ShareCardText {
                    width: parent.width
                    size: 13
                    color: "#5E5A4A"
                    text: I18n.t("shared_list.card.made_for_you")
                }
            }
        }
        Item { width: 1; height: 20 }
        ShareCardText {
            id: titleText
            x: 2
            width: content.width - 2
            size: 44
            weight: Font.Bold
            lineHeight: 1.0
            maximumLineCount: 2
            text: card.title
        }
        Item { width: 1; height: 8 }
        Row {
            spacing: 8
            DeckShareChip {
                objectName: "deckShareCardLanguageChip"
                maxWidth: (content.width - 8) / 2
                flag: String(card.language.flag || "")
                label: String(card.language.name || "")
                visible: label !== ""
            }
            DeckShareChip {
                objectName: "deckShareCardCountChip"
                maxWidth: (content.width - 8) / 2
                label: I18n.plural("share_card.words", card.total, [String(card.total)])
            }
        }
        Item { width: 1; height: 16 }
        Column {
            id: deckWords
            objectName: "deckShareCardWords"
            width: content.width
            height: content.height - y
            spacing: 8
            readonly property var fit: ShareCardLayout.deckFit(card.total, Array.from(card.words).length, deckWords.height)
            readonly property real tileWidth: (deckWords.width - 8) / 2
            Flow {
                width: deckWords.width
                spacing: 8
                visible: Number(deckWords.fit.shown) > 0
                Repeater {
                    model: Array.from(card.words).slice(0, Number(deckWords.fit.shown))
                    delegate: Rectangle {
                        id: tile
                        objectName: "deckShareCardWordTile"
                        required property var modelData
                        readonly property bool hasPicture: String(tile.modelData.picture || "") !== ""
                        width: deckWords.tileWidth
                        height: 56
                        radius: 14
                        color: "#FFFFFF"
                        SoftShadow {
                            z: -1
                            anchors.fill: parent
                            radius: parent.radius
                            color: "#0F161613"
                            offsetY: 4
                            blur: 10
                        }
                        Rectangle {
                            id: plain
                            x: 6
                            y: 6
                            width: tile.hasPicture ? 44 : 2
                            height: 44
                            radius: 10
                            color: tile.hasPicture ? "#F6ECD9" : "transparent"
                            clip: true
                            Image {
                                anchors.fill: parent
                                visible: tile.hasPicture && status === Image.Ready
                                source: tile.hasPicture ? String(tile.modelData.picture) : ""
                                fillMode: Image.PreserveAspectCrop
                                sourceSize { width: 132; height: 132 }
                                asynchronous: false
                            }
                        }
                        Column {
                            x: plain.x + plain.width + 8
                            width: tile.width - x - 8
                            anchors.verticalCenter: parent.verticalCenter
                            ShareCardText {
                                width: parent.width
                                size: 15
                                weight: Font.Bold
                                color: "#2F54E2"
                                text: String(tile.modelData.word)
                            }
                            ShareCardText {
                                width: parent.width
                                size: 12
                                color: "#5E5A4A"
                                text: String(tile.modelData.meaning)
                            }
                        }
                    }
                }
            }
            Item {
                objectName: "deckShareCardMoreLine"
                visible: Number(deckWords.fit.leftOver) > 0
                width: moreText.implicitWidth + 28
                height: 30
                ShareCardDashedBox {
                    anchors.fill: parent
                    radius: 15
                    color: "#E3C99A"
                }
                ShareCardText {
                    id: moreText
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    size: 14
                    weight: Font.DemiBold
                    color: "#8A6A2E"
                    text: I18n.plural("shared_list.card.more", Number(deckWords.fit.leftOver), [String(Number(deckWords.fit.leftOver))])
                }
            }
        }
    }

    ShareCardFooter {
        x: 14
        y: card.height - 14 - 92
        width: card.width - 28
        height: 92
        iconSize: 56
        titleText: I18n.t("shared_list.card.cta_title")
        bodyText: I18n.t("shared_list.card.cta_text")
    }
}
