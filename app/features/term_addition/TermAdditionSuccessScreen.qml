import QtQuick
import Tavirol

// Shown right after a term was saved: the new term's card, "add more" (back to the add
// screen as it was) and "close" (out of the flow).
Rectangle {
    id: screen
    objectName: "termAdditionSuccessScreen"
    property int termId: 0
    color: Theme.pageBackground

    TermAdditionSuccessModel {
        id: vm
        termId: screen.termId
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("termAddition.success.message")
    }

    // The flashcard frame of the new term.
    Item {
        id: cardArea
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: buttons.top; bottomMargin: 16 }
        DecoratedFlashcard {
            id: card
            objectName: "termAdditionSuccessCard"
            readonly property real w: screen.width - 60
            width: card.w
            height: Math.min(card.w * 1.6, cardArea.height / 0.8)
            anchors.centerIn: parent
            NumberAnimation on scale { from: 1.12; to: 0.8; duration: 300; easing.type: Easing.OutCirc }
            // While the stream has no term, the frame stays empty.
            TermFlashcardFace {
                anchors.fill: parent
                face: "addedWord"
                highlightedDescription: false
                empty: !vm.hasTerm
                title: vm.text
                prefix: vm.prefix
                category: vm.category
                transcription: vm.transcription
                translation: vm.translation
                picture: vm.picture
            }
        }
        Rectangle {
            objectName: "termAdditionSuccessBadge"
            width: 48
            height: 48
            radius: 24
            color: Theme.colors.primary
            scale: card.scale
            transformOrigin: Item.Center
            // On the card's top right corner, 16 to the right and 16 up, scaled with the card.
            x: card.x + card.width / 2 + card.scale * (card.width / 2 - 8) - 24
            y: card.y + card.height / 2 + card.scale * (8 - card.height / 2) - 24
            TintedIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                source: Assets.icon("check16")
                color: Theme.colors.onPrimary
            }
        }
    }

    Column {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        spacing: 16
        AppButton {
            objectName: "termAdditionSuccessAddMore"
            width: parent.width
            height: 64
            presets: ["filledPrimary", "minimumSize:64"]
            text: I18n.t("cards_pages.add.success.action.addMore")
            onClicked: vm.addMore()
        }
        AppButton {
            objectName: "termAdditionSuccessClose"
            width: parent.width
            height: 64
            kind: "outlined"
            text: I18n.t("common.actions.close")
            onClicked: vm.close()
        }
    }
}
