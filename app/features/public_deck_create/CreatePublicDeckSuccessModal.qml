import QtQuick
import Tavirol

// Publishes a new deck as it opens: a loading state, then the published deck with its share
// button, the switch of the public list and the state badge; or the failure with a retry and
// the way back to the editor. Closing the sheet applies a changed switch once.
Item {
    id: sheet
    objectName: "createPublicDeckSuccessModal"
    property int sheetKey: 0
    property PublicDeckResultModel model: null
    width: parent ? parent.width : 326
    implicitHeight: sheet.model && sheet.model.status === "loading" ? loading.implicitHeight
                    : sheet.model && sheet.model.status === "error" ? failure.implicitHeight : done.implicitHeight

    Column {
        id: loading
        objectName: "publicDeckResultLoading"
        visible: sheet.model && sheet.model.status === "loading"
        width: sheet.width
        Loading { width: 200; height: 200; size: 200; anchors.horizontalCenter: parent.horizontalCenter; backgroundColor: Theme.colors.surfaceContainerHighest }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("public_deck.create.loadingTitle")
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
        Item { width: 1; height: 40 }
    }
    PublicDeckResultError {
        id: failure
        visible: sheet.model && sheet.model.status === "error"
        width: sheet.width
        titleKey: "public_deck.create.errorTitle"
        textKey: "public_deck.create.errorText"
        sheetKey: sheet.sheetKey
        model: sheet.model
    }
    Column {
        id: done
        objectName: "publicDeckResultDone"
        visible: sheet.model && sheet.model.status === "done"
        // 32 to the sides
        x: 32
        width: sheet.width - 64
        Item { width: 1; height: 32 }
        Image { width: 90; height: 90; source: Assets.icon("successStar90"); anchors.horizontalCenter: parent.horizontalCenter }
        Item { width: 1; height: 24 }
        Text {
            objectName: "publicDeckResultTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: sheet.model ? I18n.tArgs("public_deck.create.successTitle", [sheet.model.deckName]) : ""
            font: Theme.texts.displaySmall.font
            renderType: Theme.texts.displaySmall.renderType
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 24 }
        PublicDeckShareButton {
            objectName: "publicDeckResultShare"
            onClicked: sheet.model.share()
        }
        Item { width: 1; height: 24 }
        Item {
            width: parent.width
            height: 40
            Text {
                anchors { left: parent.left; right: toggle.left; verticalCenter: parent.verticalCenter }
                text: I18n.t("public_deck.visibility.toggle")
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
                wrapMode: Text.Wrap
            }
            AppSwitch {
                id: toggle
                objectName: "publicDeckResultShared"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                value: sheet.model ? sheet.model.isShared : false
                onToggled: sheet.model.toggleShared()
            }
        }
        Item { width: 1; height: 24 }
        Rectangle { width: parent.width; height: 1; color: Theme.dividerColor }
        Item { width: 1; height: 24 }
        Rectangle {
            id: badge
            objectName: "publicDeckResultBadge"
            readonly property bool shared: sheet.model ? sheet.model.isShared : false
            anchors.horizontalCenter: parent.horizontalCenter
            width: badgeRow.implicitWidth + 16
            height: badgeRow.implicitHeight + 8
            radius: 16
            color: shared ? Theme.uniqueColors.successContainer : "transparent"
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 8
                Image {
                    width: 16
                    height: 16
                    source: Assets.icon(badge.shared ? "globe16" : "link16")
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "publicDeckResultBadgeText"
                    text: I18n.t(badge.shared ? "public_deck.visibility.availableToAll"
                                                      : "public_deck.visibility.availableByLink")
                    font: Theme.texts.bodyMedium.font
                    color: badge.shared ? Theme.uniqueColors.successDark : Theme.colors.onSurface
                }
            }
        }
        Item { width: 1; height: 40 }
    }
}
