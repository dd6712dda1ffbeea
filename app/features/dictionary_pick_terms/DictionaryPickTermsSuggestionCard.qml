import QtQuick
import Tavirol

// One suggested word: the word lines on the front, the picked look (primary colours, the
// picture behind a band when there is one) on the back. Built on the side of its pick; then
// each tap that is not blocked flips it.
Item {
    id: card
    objectName: "pickTermsCard_" + card.key
    property string key
    property string word
    property string prefix
    property string transliteration
    property string translation
    property string imageUrl
    property bool picked
    property bool blocked
    signal tapped()

    FlipCard {
        id: flip
        anchors.fill: parent
        direction: "vertical"
        speed: 200
        side: card.picked ? "back" : "front"
        flipDisabled: card.blocked
        onFlipStarted: card.tapped()
        onTappedWhileDisabled: card.tapped()

        front: Rectangle {
            id: front
            objectName: "pickTermsCardFront"
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            radius: 16
            // Comes in fading from transparent and sliding down from a fifth of its height above.
            opacity: 0
            Component.onCompleted: entry.start()
            ParallelAnimation {
                id: entry
                NumberAnimation { target: front; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { target: front; property: "y"; from: -0.2 * front.height; to: 0; duration: 300; easing.type: Easing.OutCubic }
            }
            color: Theme.colors.surface
            border.color: Theme.colors.outlineVariant
            border.width: 1
            DictionaryPickTermsCardLines {
                anchors.fill: parent
                anchors.margins: 8
                word: card.word
                prefix: card.prefix
                transliteration: card.transliteration
                translation: card.translation
                wordColor: Theme.colors.onSurface
                mutedColor: Theme.colors.onSurfaceVariant
            }
        }
        back: Rectangle {
            objectName: "pickTermsCardBack"
            anchors.fill: parent
            radius: 16
            color: Theme.colors.primary
            clip: true
            Image {
                id: picture
                anchors.fill: parent
                visible: card.imageUrl !== "" && status === Image.Ready
                source: card.imageUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            DictionaryPickTermsCardLines {
                visible: !picture.visible
                anchors.fill: parent
                anchors.margins: 8
                word: card.word
                prefix: card.prefix
                transliteration: card.transliteration
                translation: card.translation
                wordColor: Theme.colors.onPrimary
                mutedColor: Theme.withOpacity(Theme.colors.onPrimary, 0.7)
            }
            Rectangle {
                visible: picture.visible
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: band.implicitHeight + 8
                color: Theme.colors.primary
                Column {
                    id: band
                    anchors.centerIn: parent
                    width: parent.width - 8
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.StyledText
                        text: (card.prefix !== "" ? "<font color='#CCFFFFFF'>" + card.prefix + "</font> " : "") + card.word
                        color: Theme.colors.onPrimary
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                    Text {
                        visible: card.transliteration !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: card.transliteration
                        color: Theme.colors.onPrimary
                        font.pixelSize: 11
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
