import QtQuick
import Tavirol

// The page after a finished wizard: the deck is shared, its card, and the ways to send it
// (unless it is private) or leave.
Rectangle {
    id: screen
    objectName: "deckReadyScreen"
    color: Theme.pageBackground
    // The route's extra value: the deck and its share.
    property var routeExtra: null

    DeckReadyModel {
        id: ready
        routeExtra: screen.routeExtra
    }

    Column {
        id: heading
        anchors { top: parent.top; left: parent.left; right: parent.right; topMargin: 48; leftMargin: 24; rightMargin: 24 }
        spacing: 8
        Text {
            objectName: "deckReadyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: I18n.t("shared_list.ready.title")
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
        }
        Text {
            objectName: "deckReadyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: ready.text
            font: Theme.texts.bodyLarge.font
            color: Theme.colors.onSurfaceVariant
        }
    }

    DeckCardPreview {
        anchors { top: heading.bottom; left: parent.left; right: parent.right; bottom: buttons.top; margins: 16 }
        ready: ready.cardReady
        cardProperties: ready.cardProperties
    }

    Column {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        spacing: 12
        AppButton {
            objectName: "deckReadySend"
            visible: ready.visibility !== "private"
            width: parent.width
            presets: ["filledPrimary", "minimumSize:56"]
            enabled: !ready.busy
            Accessible.name: I18n.t("shared_list.ready.send")
            IconButtonLabel {
                anchors.centerIn: parent
                text: I18n.t("shared_list.ready.send")
                icon: "share"
                iconFirst: true
                busy: ready.busy
            }
            onClicked: ready.send(screen)
        }
        AppButton {
            objectName: "deckReadyCopyLink"
            visible: ready.visibility !== "private"
            width: parent.width
            presets: ["filledTertiary", "minimumSize:56"]
            enabled: !ready.busy
            Accessible.name: I18n.t("shared_list.manage.copy_link")
            IconButtonLabel {
                anchors.centerIn: parent
                text: I18n.t("shared_list.manage.copy_link")
                icon: "copy"
                iconFirst: true
                color: Theme.colors.onSurface
            }
            onClicked: ready.copyLink()
        }
        AppButton {
            objectName: "deckReadyDone"
            width: parent.width
            kind: "outlined"
            presets: ["outlinedPrimary", "minimumSize:56"]
            text: I18n.t("common.actions.done")
            onClicked: ready.done()
        }
    }
}
