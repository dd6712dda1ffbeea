pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The photo word list, a full-screen page: the words read from a photo, each to correct and
// tick, a line to add a word the reader missed, the target word list and the save button.
// It closes with "added", "closed" or "newPhoto".
Rectangle {
    id: page
    objectName: "termAdditionPhotoListScreen"
    property int pageKey: 0
    property var params
    readonly property TermAdditionPhotoListScreenModel model: vm
    readonly property color muted: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
    readonly property color warning: "#BF563F"
    color: Theme.pageBackground

    TermAdditionPhotoListScreenModel {
        id: vm
        pageKey: page.pageKey
        params: page.params
        onEditorOpened: text => {
            editor.text = text
            editor.cursorPosition = text.length
            Qt.callLater(() => editor.forceActiveFocus())
        }
    }

    // The one field that serves whichever row is being edited; the editor row shows it.
    TextField {
        id: editor
        objectName: "photoListEditor"
        parent: page.editorSlot
        visible: vm.editingId >= 0
        width: parent ? parent.width : 0
        placeholderText: I18n.t("termAddition.photoList.typeWord")
        maximumLength: 80
        font: Theme.texts.bodyLarge.font
        color: Theme.colors.onSurface
        onTextEdited: vm.setEditorText(text)
        onAccepted: vm.finishEditing(text)
        background: Rectangle {
            radius: 8
            color: Theme.colors.surface
            border.color: Theme.colors.primary
            border.width: 1
        }
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t("termAddition.photoList.title")
        showBackButton: false
        titleSpacing: 56
        AbstractButton {
            id: newPhoto
            objectName: "photoListNewPhoto"
            enabled: !vm.saving
            width: Math.min(120, newPhotoRow.implicitWidth + 16)
            height: 40
            onClicked: vm.newPhoto()
            contentItem: Item {}
            Row {
                id: newPhotoRow
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 104)
                spacing: 4
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    source: Assets.icon("camera24")
                    opacity: newPhoto.enabled ? 1 : 0.4
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 80)
                    text: I18n.t("termAddition.photoList.newPhoto")
                    font: Theme.texts.bodyMedium.font
                    color: newPhoto.enabled ? Theme.colors.primary : page.muted
                    elide: Text.ElideRight
                }
            }
        }
    }

    ToolButton {
        objectName: "photoListClose"
        anchors { left: parent.left; leftMargin: 8; top: bar.top; topMargin: 12 }
        width: 40
        height: 40
        ToolTip.text: I18n.t("common.actions.close")
        Accessible.name: I18n.t("common.actions.close")
        icon.source: Assets.icon("cross24")
        background: Item {}
        icon.width: 24
        icon.height: 24
        onClicked: vm.close()
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: bottomBar.top }
        contentHeight: column.implicitHeight + 32
        clip: true

        Column {
            id: column
            x: 16
            y: 12
            width: flick.width - 32
            spacing: 12

            // The header: thumbnail, found count and hint.
            Item {
                width: parent.width
                height: Math.max(thumb.visible ? thumb.height : 0, headerTexts.implicitHeight)
                Rectangle {
                    id: thumb
                    visible: vm.hasPhoto
                    width: 52
                    height: 64
                    radius: 8
                    clip: true
                    color: Theme.colors.surfaceContainerHighest
                    Image {
                        objectName: "photoListThumbnail"
                        anchors.fill: parent
                        source: vm.photoUrl
                        fillMode: Image.PreserveAspectCrop
                    }
                }
                Column {
                    id: headerTexts
                    anchors { left: thumb.visible ? thumb.right : parent.left; leftMargin: thumb.visible ? 12 : 0; right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: 4
                    Text {
                        objectName: "photoListFound"
                        width: parent.width
                        text: I18n.plural("termAddition.photoList.found", vm.foundCount, [String(vm.foundCount)])
                        font: Theme.texts.titleMedium.font
                        color: Theme.colors.onSurface
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: parent.width
                        text: I18n.t("termAddition.photoList.hint")
                        font: Theme.texts.bodySmall.font
                        color: page.muted
                        wrapMode: Text.Wrap
                    }
                }
            }

            // The tick-all line.
            Item {
                width: parent.width
                height: 36
                AbstractButton {
                    id: tickAll
                    objectName: "photoListTickAll"
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    enabled: vm.tickableCount > 0 && !vm.saving
                    width: tickAllText.implicitWidth + 8
                    height: 36
                    onClicked: vm.toggleAll()
                    contentItem: Item {}
                    Text {
                        id: tickAllText
                        objectName: "photoListTickAllLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.t(vm.allTicked ? "termAddition.photoList.untickAll" : "termAddition.photoList.tickAll")
                        font: Theme.texts.bodyMedium.font
                        color: tickAll.enabled ? Theme.colors.primary : page.muted
                    }
                }
                Text {
                    objectName: "photoListTicked"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    text: I18n.tArgs("termAddition.photoList.ticked", [String(vm.tickedCount), String(vm.tickableCount)])
                    font: Theme.texts.bodySmall.font
                    color: page.muted
                }
            }

            // The rows on one card.
            Rectangle {
                width: parent.width
                height: rowsColumn.implicitHeight
                radius: 16
                color: Theme.colors.surface
                border.color: Theme.colors.outlineVariant
                border.width: 1
                Column {
                    id: rowsColumn
                    width: parent.width
                    Repeater {
                        model: vm.rows
                        delegate: Column {
                            id: row
                            required property var modelData
                            readonly property int rowId: row.modelData.rowId
                            objectName: "photoListRow"
                            width: rowsColumn.width

                            Item {
                                width: row.width
                                height: Math.max(60, (row.modelData.editing ? editorBlock.implicitHeight : rowTexts.implicitHeight) + 20)

                                // The tick box.
                                AbstractButton {
                                    id: tick
                                    objectName: "photoListTick"
                                    width: 52
                                    height: 60
                                    anchors.verticalCenter: parent.verticalCenter
                                    enabled: row.modelData.canTick && !vm.saving && !row.modelData.editing
                                    checkable: false
                                    Accessible.role: Accessible.CheckBox
                                    Accessible.name: row.modelData.text
                                    Accessible.checked: row.modelData.ticked
                                    onClicked: vm.toggle(row.rowId)
                                    contentItem: Item {}
                                    Rectangle {
                                        readonly property bool filled: row.modelData.ticked || row.modelData.already
                                        anchors.centerIn: parent
                                        width: 22
                                        height: 22
                                        radius: 6
                                        color: row.modelData.already ? page.muted : (filled ? Theme.colors.primary : "transparent")
                                        border.color: filled ? "transparent" : Theme.colors.outline
                                        border.width: 2
                                        Behavior on color { ColorAnimation { duration: 120 } }
                                        Image {
                                            anchors.centerIn: parent
                                            visible: parent.filled
                                            width: 16
                                            height: 16
                                            source: Assets.icon("check16")
                                        }
                                    }
                                }

                                // The plain row's texts.
                                Column {
                                    id: rowTexts
                                    visible: !row.modelData.editing
                                    anchors { left: tick.right; right: editIcon.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Text {
                                        objectName: "photoListRowText"
                                        width: parent.width
                                        text: row.modelData.text
                                        font: Theme.texts.titleMedium.font
                                        color: row.modelData.inert ? page.muted : Theme.colors.onSurface
                                        elide: Text.ElideRight
                                    }
                                    Row {
                                        width: parent.width
                                        spacing: 6
                                        BusyIndicator {
                                            visible: row.modelData.subtitle === "finding"
                                            running: visible
                                            width: 14
                                            height: 14
                                        }
                                        Text {
                                            id: subtitle
                                            objectName: "photoListRowSubtitle"
                                            width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                                            elide: Text.ElideRight
                                            font: Theme.texts.bodySmall.font
                                            textFormat: Text.PlainText
                                            color: row.modelData.subtitle === "misread" || row.modelData.subtitle === "noMeaning" ? page.warning : page.muted
                                            text: {
                                                const s = row.modelData.subtitle
                                                if (s === "misread") return I18n.t("termAddition.photoList.misread")
                                                if (s === "noMeaning") return I18n.t("termAddition.photoList.noMeaning")
                                                if (s === "finding") return I18n.t("termAddition.photoList.findingMeaning")
                                                if (s === "already") return I18n.t("termAddition.photoList.already")
                                                return row.modelData.meaning
                                            }
                                        }
                                        Text {
                                            visible: row.modelData.subtitle === "meaning" && row.modelData.printedMeaning
                                            text: "· " + I18n.t("termAddition.photoList.fromPhoto")
                                            font: Theme.texts.bodySmall.font
                                            color: Theme.colors.primary
                                        }
                                        Rectangle {
                                            id: badge
                                            visible: row.modelData.subtitle === "meaning" && row.modelData.byHand
                                            width: badgeText.implicitWidth + 12
                                            height: badgeText.implicitHeight + 4
                                            radius: height / 2
                                            color: Theme.colors.secondaryContainer
                                            Text {
                                                id: badgeText
                                                anchors.centerIn: parent
                                                text: I18n.t("termAddition.photoList.addedByYou")
                                                font: Theme.texts.bodySmall.font
                                                color: Theme.colors.onSecondaryContainer
                                            }
                                        }
                                    }
                                }
                                Image {
                                    id: editIcon
                                    visible: !row.modelData.editing && !row.modelData.inert
                                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                                    width: 20
                                    height: 20
                                    source: Assets.icon("edit16")
                                }
                                MouseArea {
                                    objectName: "photoListRowEdit"
                                    visible: !row.modelData.editing && !row.modelData.inert
                                    anchors { left: tick.right; right: parent.right; top: parent.top; bottom: parent.bottom }
                                    onClicked: vm.edit(row.rowId)
                                }

                                // The editor row.
                                Column {
                                    id: editorBlock
                                    visible: row.modelData.editing
                                    anchors { left: tick.right; right: done.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                    spacing: 4
                                    Item {
                                        id: editorHolder
                                        width: parent.width
                                        height: 44
                                        Component.onCompleted: if (row.modelData.editing) page.editorSlot = editorHolder
                                    }
                                    Text {
                                        visible: !row.modelData.byHand
                                        width: parent.width
                                        textFormat: Text.StyledText
                                        text: I18n.t("termAddition.photoList.photoRead") + " <s>" + row.modelData.photoText + "</s>"
                                        font: Theme.texts.bodySmall.font
                                        color: page.muted
                                        elide: Text.ElideRight
                                    }
                                }
                                ToolButton {
                                    id: done
                                    objectName: "photoListEditDone"
                                    visible: row.modelData.editing
                                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                    width: 40
                                    height: 40
                                    ToolTip.text: I18n.t("common.actions.done")
                                    Accessible.name: I18n.t("common.actions.done")
                                    icon.source: Assets.icon("check16")
                                    onClicked: vm.finishEditing(editor.text)
                                }
                            }
                            Rectangle { width: row.width; height: 1; color: Theme.colors.outlineVariant }
                        }
                    }

                    // The line that adds a missed word.
                    AbstractButton {
                        id: addMissed
                        objectName: "photoListAddMissed"
                        width: rowsColumn.width
                        height: 56
                        enabled: !vm.saving
                        onClicked: vm.addMissedWord()
                        contentItem: Item {}
                        Row {
                            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                            spacing: 12
                            Image {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                source: Assets.icon("plus24")
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: I18n.t("termAddition.photoList.addMissed")
                                font: Theme.texts.bodyMedium.font
                                color: addMissed.enabled ? Theme.colors.primary : page.muted
                            }
                        }
                    }
                }
            }
        }
    }

    // Where the editor field is shown: inside the editor row while one is open.
    property Item editorSlot: page

    // The bottom bar: the target list and the main button.
    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: bottomColumn.implicitHeight + 24
        color: Theme.colors.surface
        Rectangle { width: parent.width; height: 1; color: Theme.colors.outlineVariant }
        Column {
            id: bottomColumn
            x: 16
            y: 8
            width: parent.width - 32
            spacing: 4
            AbstractButton {
                id: target
                objectName: "photoListTarget"
                enabled: !vm.saving
                width: parent.width
                height: 40
                onClicked: vm.pickTarget()
                contentItem: Item {}
                Row {
                    anchors.centerIn: parent
                    spacing: 0
                    Text {
                        text: I18n.t("termAddition.photoList.addTo") + " "
                        font: Theme.texts.bodyMedium.font
                        color: page.muted
                    }
                    Text {
                        objectName: "photoListTargetName"
                        text: vm.targetName !== "" ? vm.targetName : I18n.t("wordList.selector.allWords")
                        font: Theme.texts.bodyMedium.font
                        color: target.enabled ? Theme.colors.primary : page.muted
                    }
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        rotation: 90
                        source: Assets.icon("chevronRight16")
                    }
                }
            }
            AppButton {
                id: save
                objectName: "photoListSave"
                width: parent.width
                enabled: vm.canSave
                presets: vm.tickedCount > 0 ? ["filledPrimary", "minimumSize:56"] : ["filledTertiary", "minimumSize:56"]
                text: vm.saving ? "" : (vm.tickedCount > 0
                    ? I18n.plural("explore_pages.collection.actions.addSelected", vm.tickedCount, [String(vm.tickedCount)])
                    : I18n.t("termAddition.photoList.tickSome"))
                onClicked: vm.save()
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: vm.saving
                    running: vm.saving
                    width: 28
                    height: 28
                }
            }
        }
    }
}
