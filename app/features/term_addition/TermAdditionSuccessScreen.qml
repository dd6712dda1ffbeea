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
        Rectangle {
            id: card
            objectName: "termAdditionSuccessCard"
            readonly property real w: screen.width - 60
            width: card.w
            height: Math.min(card.w * 1.6, cardArea.height / 0.8)
            anchors.centerIn: parent
            radius: 24
            color: Theme.colors.primaryContainer
            NumberAnimation on scale { from: 1.12; to: 0.8; duration: 300; easing.type: Easing.OutCirc }
            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                visible: vm.hasTerm
                Text {
                    objectName: "termAdditionSuccessText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: vm.text
                    font: Theme.texts.displaySmall.font
                    color: Theme.colors.onPrimaryContainer
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: vm.translation
                    font: Theme.texts.titleLarge.font
                    color: Theme.colors.onPrimaryContainer
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                width: 48
                height: 48
                radius: 24
                color: Theme.colors.primary
                x: parent.width - 48 + 16
                y: -16
                Text { anchors.centerIn: parent; text: "✓"; color: Theme.colors.onPrimary; font: Theme.texts.titleLarge.font }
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
