import QtQuick
import Tavirol

// The card of the word of the day: picture, word with its prefix, transcription and
// translation, and the add button (a check once the word is in the deck). A tap on the
// card opens the word's details.
Rectangle {
    id: card
    objectName: "dailyWordCard"
    required property DailyWordViewModel model
    implicitHeight: Math.max(72, texts.implicitHeight) + 32
    radius: 16
    color: "white"

    SoftShadow { anchors.fill: parent; z: -1; radius: 16 }

    MouseArea {
        anchors.fill: parent
        onClicked: card.model.openDetails()
    }

    Rectangle {
        id: pictureBox
        visible: String(card.model.imageUrl) !== ""
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 72 : 0
        height: 72
        radius: 12
        clip: true
        color: Theme.colors.surfaceContainerHighest
        Image {
            anchors.fill: parent
            source: card.model.imageUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }

    Column {
        id: texts
        anchors.left: pictureBox.right
        anchors.leftMargin: pictureBox.visible ? 12 : 0
        anchors.right: action.left
        anchors.rightMargin: 12
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "dailyWordText"
            width: parent.width
            text: (card.model.prefix !== "" ? card.model.prefix + " " : "") + card.model.text
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Text {
            visible: card.model.transcription !== ""
            width: parent.width
            text: card.model.transcription
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
            elide: Text.ElideRight
        }
        Text {
            objectName: "dailyWordTranslation"
            width: parent.width
            text: card.model.translation
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        id: action
        objectName: card.model.inDeck ? "dailyWordInDeck" : "dailyWordAdd"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        color: card.model.inDeck ? Theme.colors.surfaceContainerHighest : Theme.colors.primary
        opacity: card.model.adding ? 0.5 : 1
        Text {
            anchors.centerIn: parent
            text: card.model.inDeck ? "\u2713" : "+"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: card.model.inDeck ? Theme.colors.primary : Theme.colors.onPrimary
        }
        MouseArea {
            anchors.fill: parent
            enabled: !card.model.inDeck && !card.model.adding
            onClicked: card.model.addToDeck()
        }
    }
}
