import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The deck page of its owner: the header (name, owner line, description, who may open it,
// send and add), the deck's words in the word-list view, and taking the deck out of
// sharing at the bottom.
Rectangle {
    id: screen
    objectName: "myDeckScreen"
    color: Theme.pageBackground
    // The route's "listId"; -1 when missing or unreadable.
    property real listId: -1

    MyDeckModel {
        id: deck
        listId: screen.listId
        onLeft: AppNavigation.pop()
    }

    CustomAppBar {
        id: appBar
        width: parent.width
    }

    Loading {
        objectName: "myDeckLoading"
        anchors.centerIn: parent
        visible: deck.loading
    }
    Text {
        objectName: "myDeckNotFound"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        visible: !deck.loading && !deck.found
        text: I18n.t("shared_list.deck.not_found")
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurface
    }

    WordListView {
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: deck.found
        view: deck.wordsView
        headerSections: [
            Column {
                width: parent ? parent.width : 358
                spacing: 0
                Item {
                    width: parent.width
                    height: Math.max(nameText.implicitHeight, editButton.height)
                    Text {
                        id: nameText
                        objectName: "myDeckName"
                        anchors.left: parent.left
                        anchors.right: editButton.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        wrapMode: Text.WordWrap
                        text: deck.name
                        font: Theme.texts.displayMedium.font
                        renderType: Theme.texts.displayMedium.renderType
                        color: Theme.colors.onSurface
                    }
                    Rectangle {
                        id: editButton
                        objectName: "myDeckEdit"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44
                        height: 44
                        radius: 22
                        color: editArea.containsMouse ? Theme.withOpacity(Theme.colors.primary, 0.08) : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: I18n.t("shared_list.deck.details_title")
                        LineIcon {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            name: "pencil"
                            color: Theme.colors.primary
                        }
                        MouseArea {
                            id: editArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: deck.editDetails()
                        }
                        ToolTip.visible: editArea.containsMouse
                        ToolTip.text: I18n.t("shared_list.deck.details_title")
                    }
                }
                Item { width: 1; height: 4 }
                Text {
                    objectName: "myDeckOwner"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: deck.ownerLine
                    font: Theme.texts.bodyMedium.font
                    color: Theme.colors.onSurfaceVariant
                }
                Item { width: 1; height: 6; visible: deck.description !== "" }
                Text {
                    objectName: "myDeckDescription"
                    width: parent.width
                    visible: deck.description !== ""
                    wrapMode: Text.WordWrap
                    text: deck.description
                    font: Theme.texts.bodyMedium.font
                    color: Theme.colors.onSurface
                }
                Item { width: 1; height: 16 }
                DeckSharingCard {
                    objectName: "myDeckSharing"
                    width: parent.width
                    visibility: deck.visibility
                    hasShare: deck.hasShare
                    code: deck.shareCode
                    openedCount: deck.openedCount
                    onTapped: deck.chooseVisibility()
                }
                Item { width: 1; height: 8; visible: deck.hidden }
                Text {
                    objectName: "myDeckHiddenNote"
                    width: parent.width
                    visible: deck.hidden
                    wrapMode: Text.WordWrap
                    text: I18n.t("shared_list.deck.hidden_note")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.error
                }
                Item { width: 1; height: 16 }
                AppButton {
                    objectName: "myDeckSend"
                    width: parent.width
                    presets: ["filledPrimary", "minimumSize:64"]
                    enabled: !deck.busy
                    Accessible.name: I18n.t("shared_list.ready.send")
                    IconButtonLabel {
                        anchors.centerIn: parent
                        text: I18n.t("shared_list.ready.send")
                        icon: "share"
                        iconFirst: true
                        busy: deck.busy
                    }
                    onClicked: deck.sendToFriend(screen)
                }
                Item { width: 1; height: 24 }
                Row {
                    spacing: 8
                    Text {
                        id: wordsTitle
                        text: I18n.t("shared_list.deck.words_title")
                        font: Theme.texts.titleMedium.font
                        color: Theme.colors.onSurface
                    }
                    Text {
                        anchors.baseline: wordsTitle.baseline
                        text: String(deck.wordCount)
                        font: Theme.texts.bodyMedium.font
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                Item { width: 1; height: 12 }
                AppButton {
                    objectName: "myDeckAddWords"
                    width: parent.width
                    kind: "outlined"
                    presets: ["outlinedPrimary", "minimumSize:48"]
                    enabled: !deck.busy
                    Accessible.name: I18n.t("shared_list.step2.title")
                    IconButtonLabel {
                        anchors.centerIn: parent
                        text: I18n.t("shared_list.step2.title")
                        icon: "plus"
                        iconFirst: true
                        color: Theme.colors.primary
                    }
                    onClicked: deck.addWords()
                }
            }
        ]
        footerSections: [
            Column {
                width: parent ? parent.width : 358
                spacing: 4
                AppButton {
                    objectName: "myDeckDelete"
                    anchors.horizontalCenter: parent.horizontalCenter
                    kind: "text"
                    enabled: !deck.busy
                    text: I18n.t("shared_list.deck.delete")
                    labelView: Text {
                        text: I18n.t("shared_list.deck.delete")
                        font: Theme.texts.labelLarge.font
                        color: Theme.colors.error
                    }
                    onClicked: deck.deleteDeck()
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: I18n.t("shared_list.deck.delete_note")
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        ]
        emptyState: Component {
            Text {
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: I18n.t("shared_list.new.no_words")
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
