pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One of the user's lists with words to make a deck from: a shared list opens its deck
// page, another one the wizard with its name and words. Back returns to the create sheet.
Column {
    id: sheet
    objectName: "pickDeckListSheet"
    property int sheetKey: 0
    width: parent ? parent.width : 342
    spacing: 0

    PickDeckListModel {
        id: picker
        onCloseRequested: AppNavigation.closeSheet(sheet.sheetKey)
    }

    Row {
        width: sheet.width
        spacing: 8
        Rectangle {
            objectName: "pickDeckListBack"
            width: 40
            height: 40
            radius: 20
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t("shared_list.create.title")
            LineIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
                name: "back"
                color: Theme.colors.onSurface
            }
            MouseArea {
                anchors.fill: parent
                onClicked: picker.back()
            }
        }
        Text {
            width: sheet.width - 48
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.WordWrap
            text: I18n.t("shared_list.pick_list.title")
            font: Theme.texts.displaySmall.font
            renderType: Theme.texts.displaySmall.renderType
            color: Theme.colors.onSurface
        }
    }
    Item { width: 1; height: 8 }
    Text {
        width: sheet.width
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.pick_list.text")
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }
    Item { width: 1; height: 16 }
    Text {
        objectName: "pickDeckListEmpty"
        width: sheet.width
        visible: picker.empty
        wrapMode: Text.WordWrap
        text: I18n.t("shared_list.create.no_lists")
        font: Theme.texts.bodySmall.font
        color: Theme.colors.onSurfaceVariant
    }
    ListView {
        id: lists
        objectName: "pickDeckLists"
        width: sheet.width
        visible: !picker.empty
        // Grows with its rows up to half the window, then scrolls.
        height: Math.min(contentHeight, (sheet.Window.height > 0 ? sheet.Window.height : 844) / 2)
        interactive: contentHeight > height
        clip: true
        spacing: 8
        model: picker.rows
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "pickDeckList_" + String(row.modelData.name)
            width: lists.width
            height: 80
            radius: 16
            color: Theme.colors.surfaceContainerHighest
            Accessible.role: Accessible.Button
            Accessible.name: String(row.modelData.name)
            DeckCover {
                id: cover
                x: 12
                width: 56
                height: 56
                anchors.verticalCenter: parent.verticalCenter
                radius: 12
                words: row.modelData.coverWords
                urls: row.modelData.coverUrls
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 12
                anchors.right: mark.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: String(row.modelData.name)
                    font: Theme.texts.titleSmall.font
                    color: Theme.colors.onSurface
                }
                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: String(row.modelData.count)
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
            LineIcon {
                id: mark
                objectName: row.modelData.shared ? "pickDeckListShared" : "pickDeckListChevron"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                name: row.modelData.shared ? "link" : "chevron"
                color: row.modelData.shared ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
            MouseArea {
                anchors.fill: parent
                onClicked: picker.open(Number(row.modelData.listId))
            }
        }
    }
}
