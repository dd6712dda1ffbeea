import QtQuick
import Tavirol

// The sharing state of a deck: who may open it (a tap opens the visibility sheet), the link
// while it is shared and not private, and how often it was opened while it is shared.
Rectangle {
    id: card
    objectName: "deckSharingCard"
    property string visibility: "private"
    property bool hasShare: false
    property string code: ""
    property int openedCount: 0
    readonly property bool showsLink: card.hasShare && card.visibility !== "private"
    signal tapped()
    implicitHeight: sections.implicitHeight
    radius: 20
    color: Theme.colors.surface
    border.width: 1
    border.color: Theme.colors.outlineVariant

    Column {
        id: sections
        width: card.width
        Item {
            objectName: "deckSharingRow"
            width: parent.width
            height: rowTexts.implicitHeight + 28
            Accessible.role: Accessible.Button
            Accessible.name: visibilityTitle.text
            Rectangle {
                id: iconBox
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 12
                color: Theme.colors.primaryContainer
                LineIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    name: card.visibility === "public" ? "globe" : card.visibility === "link" ? "link" : "lock"
                    color: Theme.colors.primary
                }
            }
            Column {
                id: rowTexts
                anchors.left: iconBox.right
                anchors.leftMargin: 12
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    id: visibilityTitle
                    objectName: "deckSharingTitle"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: card.visibility === "link" ? I18n.t("shared_list.who.link_title")
                        : card.visibility === "public" ? I18n.t("shared_list.deck.vis_public")
                        : I18n.t("shared_list.deck.vis_private")
                    font: Theme.texts.titleSmall.font
                    color: Theme.colors.onSurface
                }
                Text {
                    objectName: "deckSharingText"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: I18n.t("shared_list.who.row_" + card.visibility)  // not-a-key: the prefix of the "row_" texts
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: I18n.t("shared_list.share.change_name")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.primary
                }
            }
            LineIcon {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "chevron"
                color: Theme.colors.onSurfaceVariant
            }
            MouseArea {
                anchors.fill: parent
                onClicked: card.tapped()
            }
        }
        Divider { visible: card.showsLink }
        DeckLinkRow {
            objectName: "deckSharingLink"
            x: 14
            width: parent.width - 28
            height: card.showsLink ? implicitHeight + 20 : 0
            visible: card.showsLink
            code: card.showsLink ? card.code : ""
        }
        Divider { visible: card.hasShare }
        Item {
            objectName: "deckSharingOpened"
            width: parent.width
            height: card.hasShare ? 44 : 0
            visible: card.hasShare
            Row {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                LineIcon {
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "eye"
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    objectName: "deckSharingOpenedText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: I18n.tArgs("shared_list.deck.opened", [String(card.openedCount)])
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }

    component Divider: Rectangle {
        objectName: "deckSharingDivider"
        x: 14
        width: parent ? parent.width - 28 : 0
        height: 1
        color: Theme.colors.outlineVariant
    }
}
