pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The list selector: "All words", the user's own lists and the public decks; a tap shows
// one and closes the sheet; a list that is not built in can be swiped away, one row at a
// time (a tap elsewhere closes the open one).
Item {
    id: sheet
    objectName: "wordListSelectorModal"
    property WordListViewModel view: null
    property int sheetKey: 0
    width: parent ? parent.width : 390
    implicitHeight: rows.implicitHeight

    WordListSelectorModel {
        id: selector
        view: sheet.view
    }

    // Under the rows: a press beside them closes the open one.
    SlidableGroup {
        id: swipeGroup
        anchors.fill: parent
    }

    Column {
        id: rows
        width: sheet.width
        spacing: 8

        Item {
            width: sheet.width
            height: 48
            Text {
                objectName: "wordListSelectorTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("wordList.selector.title")
                font: Theme.texts.titleLarge.font
                color: Theme.colors.onSurface
            }
            WordListCreateListButton {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: AppNavigation.openSheet(Qt.resolvedUrl("CreateWordListModal.qml"), {view: sheet.view},
                                                   "wordListCreateForm", "dynamic", {padding: 32, bottomPadding: 40})
            }
        }
        Loading {
            visible: selector.loading
            anchors.horizontalCenter: parent.horizontalCenter
            size: 48
        }
        Repeater {
            model: selector.items
            delegate: Item {
                id: entry
                required property var modelData
                width: sheet.width
                height: entry.modelData.kind === "heading" ? 40 : 60
                Text {
                    visible: entry.modelData.kind === "heading"
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 8
                    text: String(entry.modelData.label)
                    font: Theme.texts.titleSmall.font
                    color: Theme.colors.onSurfaceVariant
                }
                SlidableWrapper {
                    objectName: "wordListSelectorRow_" + String(entry.modelData.label)
                    visible: entry.modelData.kind !== "heading"
                    group: swipeGroup
                    width: parent.width
                    height: 56
                    deleteAction: entry.modelData.kind === "list" && !entry.modelData.permanent
                                  ? (() => AppNavigation.openSheet(Qt.resolvedUrl("DeleteWordListConfirmationModal.qml"),
                                                                   {view: sheet.view, listId: entry.modelData.id},
                                                                   "confirmWordListDeletion", "dynamic",
                                                                   {padding: 32, bottomPadding: 40}))
                                  : null
                    Rectangle {
                        objectName: "wordListSelectorItem_" + String(entry.modelData.label)
                        width: entry.width
                        height: 56
                        radius: 16
                        color: entry.modelData.selected ? "transparent" : Theme.colors.surfaceContainerHighest
                        border.width: entry.modelData.selected ? 2 : 0
                        border.color: Theme.colors.primary
                        Text {
                            x: 20
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 100
                            elide: Text.ElideRight
                            text: String(entry.modelData.label)
                            font: Theme.texts.titleMedium.font
                            color: entry.modelData.selected ? Theme.colors.primary : Theme.colors.onSurface
                        }
                        Text {
                            anchors.right: parent.right
                            anchors.rightMargin: 20
                            anchors.verticalCenter: parent.verticalCenter
                            visible: Number(entry.modelData.count) > 0
                            text: String(entry.modelData.count)
                            font: Theme.texts.titleMedium.font
                            color: Theme.colors.onSurfaceVariant
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                selector.choose(Number(entry.modelData.id));
                                AppNavigation.closeSheet(sheet.sheetKey);
                            }
                        }
                    }
                }
            }
        }
    }
}
