pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The editor of a legacy public deck: name, description, in edit mode the visibility and a
// delete button, and the ordered terms (drag the handle to move one, swipe to remove one).
// The footer button shows once the name has 3 characters and there is a term.
Rectangle {
    id: screen
    objectName: "createPublicDeckScreen"
    property string deckId: ""
    property var routeExtra
    color: Theme.colors.surface

    CreatePublicDeckViewModel {
        id: vm
        Component.onCompleted: {
            if (screen.routeExtra !== undefined && screen.routeExtra !== null)
                vm.draft = screen.routeExtra
            vm.deckId = screen.deckId
        }
    }

    // A labelled outlined text field whose label sits inside while it is empty.
    component DeckField: Rectangle {
        id: field
        property string label
        property string value
        property int maxLength: 25
        property bool multiline: false
        property string errorText: ""
        property alias input: edit
        signal edited(string text)
        property bool touched: false
        width: parent ? parent.width : 300
        height: Math.max(56, edit.contentHeight + 36)
        radius: 16
        color: "transparent"
        border.color: Theme.colors.outlineVariant
        border.width: 1
        TextEdit {
            id: edit
            objectName: field.objectName + "Input"
            x: 12
            y: 18
            width: parent.width - 24
            text: field.value
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            wrapMode: field.multiline ? TextEdit.Wrap : TextEdit.NoWrap
            clip: true
            onTextChanged: {
                if (!field.multiline && edit.text.indexOf("\n") >= 0) { edit.text = edit.text.replace(/\n/g, ""); return }
                if (edit.text.length > field.maxLength) { edit.text = field.value; return }
                if (edit.text !== field.value) field.edited(edit.text)
            }
            onActiveFocusChanged: if (!activeFocus) field.touched = true
        }
        Text {
            x: 12
            y: 18
            visible: edit.text === ""
            text: field.label
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
        }
        Text {
            objectName: field.objectName + "Error"
            anchors { left: parent.left; leftMargin: 12; top: parent.bottom; topMargin: 4 }
            visible: field.touched && !edit.activeFocus && field.errorText !== ""
            text: field.errorText
            font: Theme.texts.bodySmall.font
            color: Theme.colors.error
        }
    }

    CustomAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: I18n.t(vm.isEditing ? "public_deck.create.pageTitleEdit" : "public_deck.create.pageTitle")
        Item {
            objectName: "createPublicDeckDelete"
            visible: vm.isEditing
            width: visible ? 48 : 0
            height: 48
            Image {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: Assets.icon("trash24")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: vm.openDelete()
            }
        }
    }

    Flickable {
        id: scroll
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 90
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds

        Column {
            id: content
            width: scroll.width
            Item { width: 1; height: 40 }
            Column {
                x: 32
                width: parent.width - 64
                spacing: 24
                DeckField {
                    objectName: "createPublicDeckName"
                    label: I18n.t("public_deck.create.fields.name")
                    value: vm.name
                    maxLength: 25
                    errorText: vm.nameErrorKey === "" ? ""
                               : I18n.tArgs(vm.nameErrorKey, ["3"])
                    onEdited: text => vm.setName(text)
                }
                DeckField {
                    objectName: "createPublicDeckDescription"
                    label: I18n.t("public_deck.create.fields.description")
                    value: vm.description
                    maxLength: 100
                    multiline: true
                    onEdited: text => vm.setDescription(text)
                }
                Item {
                    objectName: "createPublicDeckVisibility"
                    visible: vm.isEditing
                    width: parent.width
                    height: visible ? Math.max(visibilityTexts.implicitHeight, 32) : 0
                    Column {
                        id: visibilityTexts
                        anchors { left: parent.left; right: visibilitySwitch.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Row {
                            spacing: 4
                            Image { width: 16; height: 16; source: Assets.icon("globe16"); anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                text: I18n.t("public_deck.edit.fields.isPublic.title")
                                font: Theme.texts.titleSmall.font
                                color: Theme.colors.onSurface
                            }
                        }
                        Text {
                            width: parent.width
                            text: I18n.t("public_deck.edit.fields.isPublic.text")
                            font: Theme.texts.bodySmall.font
                            color: Theme.colors.onSurface
                            wrapMode: Text.Wrap
                        }
                    }
                    AppSwitch {
                        id: visibilitySwitch
                        objectName: "createPublicDeckIsPublic"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        value: vm.isPublic
                        onToggled: vm.toggleIsPublic()
                    }
                }
            }
            Item { width: 1; height: 32 }
            Item {
                x: 32
                width: parent.width - 64
                height: 28
                Text {
                    text: I18n.t("public_deck.create.fields.wordsTitle")
                    font: Theme.texts.titleMedium.font
                    color: Theme.colors.onSurface
                }
                Text {
                    objectName: "createPublicDeckCount"
                    anchors.right: parent.right
                    text: I18n.plural("models.words.displayName", vm.termsCount, [String(vm.termsCount)])
                    font: Theme.texts.bodyMedium.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
            Item { width: 1; height: 16 }
            AppButton {
                objectName: "createPublicDeckAddWords"
                x: 32
                width: parent.width - 64
                presets: ["filledTertiary", "minimumSize:64"]
                text: "+  " + I18n.t("public_deck.create.addWordsButton")
                onClicked: {
                    screen.forceActiveFocus()
                    vm.openAddWords()
                }
            }
            Item { width: 1; height: 16 }
            Column {
                id: termList
                objectName: "createPublicDeckTerms"
                x: 16
                width: parent.width - 32
                property real rowPitch: 100
                Repeater {
                    model: vm.terms
                    delegate: Column {
                        id: termRow
                        required property var modelData
                        required property int index
                        objectName: "createPublicDeckTerm_" + termRow.index
                        width: termList.width
                        SlidableWrapper {
                            width: parent.width
                            horizontalInset: 8
                            height: termTile.implicitHeight + 16
                            deleteAction: function() { vm.removeTerm(termRow.index) }
                            PublicDeckViewWordTile {
                                id: termTile
                                x: 8
                                y: 8
                                width: parent.width - 16
                                text: termRow.modelData.text
                                translation: termRow.modelData.translation
                                example: termRow.modelData.example
                                english: termRow.modelData.english
                                trailingKind: "drag"
                                markName: "createPublicDeckDrag_" + termRow.index
                                onDragReleased: dy => {
                                    const steps = Math.round(dy / Math.max(1, termRow.height))
                                    if (steps > 0) vm.moveTerm(termRow.index, termRow.index + steps + 1)
                                    else if (steps < 0) vm.moveTerm(termRow.index, Math.max(0, termRow.index + steps))
                                }
                            }
                        }
                        Rectangle {
                            visible: termRow.index < vm.termsCount - 1
                            x: 16
                            width: parent.width - 32
                            height: visible ? 1 : 0
                            color: Theme.dividerColor
                        }
                    }
                }
            }
        }
    }

    FooterButton {
        objectName: "createPublicDeckSubmit"
        visible: vm.canSubmit
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        label: I18n.t(vm.isEditing ? "public_deck.create.submitButtonEdit" : "public_deck.create.submitButton")
        onClicked: vm.submit()
    }
}
