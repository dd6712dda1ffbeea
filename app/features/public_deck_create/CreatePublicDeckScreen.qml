pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The editor of a legacy public deck: name, description, in edit mode the visibility and a
// delete button, and the ordered terms (drag the handle, or long-press a row, to move one: the
// row follows the pointer, the others make room and the list scrolls near its edges; swipe
// to remove one).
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

    // The add-words button (in the list's header and, once that has scrolled away, pinned).
    component AddWordsButton: AppButton {
        x: 32
        presets: ["filledTertiary", "minimumSize:64"]
        text: "+  " + I18n.t("public_deck.create.addWordsButton")
    }
    // Takes the focus from the fields, then opens the words-source sheet.
    function addWords() {
        screen.forceActiveFocus()
        vm.openAddWords()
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
        objectName: "createPublicDeckScroll"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 90
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        // a dragged row takes the pointer; the list scrolls by itself near the edges
        interactive: termList.dragIndex < 0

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
                               : I18n.plural(vm.nameErrorKey, 3, ["3"])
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
            // the add-words header; once scrolled to the top it stays there (below)
            Item {
                id: addWordsHeader
                width: parent.width
                height: 80
                AddWordsButton {
                    objectName: "createPublicDeckAddWords"
                    y: 16
                    width: screen.width - 64
                    onClicked: screen.addWords()
                }
            }
            Item { width: 1; height: 16 }
            Column {
                id: termList
                objectName: "createPublicDeckTerms"
                x: 16
                width: parent.width - 32
                // The row being dragged (-1: none), the place it would take if let go now,
                // where the pointer took it (in the list) and where the pointer is (scene).
                property int dragIndex: -1
                property int dropIndex: -1
                property real grabSceneY: 0
                property real grabContentY: 0
                property real pointerSceneY: 0
                // how far the dragged row has moved: the pointer's way plus the scrolled way
                readonly property real dragDelta: termList.pointerSceneY - termList.grabSceneY + scroll.contentY - termList.grabContentY
                readonly property real draggedHeight: termList.dragIndex >= 0 && rows.itemAt(termList.dragIndex)
                                                      ? rows.itemAt(termList.dragIndex).height : 0

                function startDrag(index, sceneY) {
                    termList.pointerSceneY = sceneY
                    termList.grabSceneY = sceneY
                    termList.grabContentY = scroll.contentY
                    termList.dragIndex = index
                    termList.dropIndex = index
                    AppHaptics.selectionClick()
                }
                function moveDrag(sceneY) {
                    if (termList.dragIndex < 0) return
                    termList.pointerSceneY = sceneY
                    termList.updateDrop()
                }
                // The place whose middle the dragged row's middle has passed.
                function updateDrop() {
                    const from = termList.dragIndex
                    const dragged = rows.itemAt(from)
                    if (!dragged) return
                    const middle = dragged.y + dragged.height / 2 + termList.dragDelta
                    let target = from
                    for (let i = from + 1; i < rows.count; ++i) {
                        const other = rows.itemAt(i)
                        if (other && middle > other.y + other.height / 2) target = i
                    }
                    for (let j = from - 1; j >= 0; --j) {
                        const other = rows.itemAt(j)
                        if (other && middle < other.y + other.height / 2) target = j
                    }
                    termList.dropIndex = target
                }
                function endDrag() {
                    if (termList.dragIndex < 0) return
                    const from = termList.dragIndex
                    const target = termList.dropIndex
                    termList.dragIndex = -1
                    termList.dropIndex = -1
                    // positions counted before the move: past the target when moving down
                    if (target > from) vm.moveTerm(from, target + 1)
                    else if (target < from) vm.moveTerm(from, target)
                }

                // Near the top or bottom edge of the view the list scrolls under the pointer,
                // faster the closer it is.
                Timer {
                    objectName: "createPublicDeckAutoScroll"
                    interval: 16
                    repeat: true
                    running: termList.dragIndex >= 0
                    onTriggered: {
                        const edge = 64
                        const y = scroll.mapFromItem(null, 0, termList.pointerSceneY).y
                        let step = 0
                        if (y < edge) step = -Math.min(edge, edge - y) / edge * 12
                        else if (y > scroll.height - edge) step = Math.min(edge, y - (scroll.height - edge)) / edge * 12
                        if (step === 0) return
                        const top = Math.max(0, scroll.contentHeight - scroll.height)
                        const next = Math.max(0, Math.min(top, scroll.contentY + step))
                        if (next === scroll.contentY) return
                        scroll.contentY = next
                        termList.updateDrop()
                    }
                }

                Repeater {
                    id: rows
                    model: vm.terms
                    delegate: Column {
                        id: termRow
                        required property var modelData
                        required property int index
                        readonly property bool dragged: termList.dragIndex === termRow.index
                        // how far the row moves: with the pointer when dragged, else out of
                        // the way of the dragged row
                        readonly property real shift: {
                            const from = termList.dragIndex
                            const to = termList.dropIndex
                            if (from < 0) return 0
                            if (termRow.dragged) return termList.dragDelta
                            if (from < termRow.index && termRow.index <= to) return -termList.draggedHeight
                            if (to <= termRow.index && termRow.index < from) return termList.draggedHeight
                            return 0
                        }
                        objectName: "createPublicDeckTerm_" + termRow.index
                        width: termList.width
                        z: termRow.dragged ? 2 : 0
                        transform: Translate {
                            y: termRow.shift
                            Behavior on y {
                                enabled: !termRow.dragged && termList.dragIndex >= 0
                                NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
                            }
                        }
                        Item {
                            width: parent.width
                            height: wrapper.height
                            // the lifted look of the dragged row
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 2
                                visible: termRow.dragged
                                radius: 16
                                color: Theme.colors.surfaceContainerHighest
                                border.color: Theme.colors.outlineVariant
                                border.width: 1
                            }
                            SlidableWrapper {
                                id: wrapper
                                width: parent.width
                                horizontalInset: 8
                                height: termTile.implicitHeight + 16
                                deleteAction: function() { vm.removeTerm(termRow.index) }
                                holdEnabled: true
                                onHeld: sceneY => termList.startDrag(termRow.index, sceneY)
                                onHeldMoved: sceneY => termList.moveDrag(sceneY)
                                onHeldReleased: termList.endDrag()
                                PublicDeckViewWordTile {
                                    id: termTile
                                    backgroundColor: termRow.dragged ? Theme.colors.surfaceContainerHighest : Theme.colors.surface
                                    x: 8
                                    y: 8
                                    width: parent.width - 16
                                    text: termRow.modelData.text
                                    translation: termRow.modelData.translation
                                    example: termRow.modelData.example
                                    english: termRow.modelData.english
                                    trailingKind: "drag"
                                }
                            }
                            // the handle drags at once
                            MouseArea {
                                objectName: "createPublicDeckDrag_" + termRow.index
                                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                                width: 48
                                height: 48
                                preventStealing: true
                                onPressed: mouse => termList.startDrag(termRow.index, mapToItem(null, mouse.x, mouse.y).y)
                                onPositionChanged: mouse => termList.moveDrag(mapToItem(null, mouse.x, mouse.y).y)
                                onReleased: termList.endDrag()
                                onCanceled: termList.endDrag()
                            }
                        }
                        Rectangle {
                            visible: termRow.index < vm.termsCount - 1
                            x: 16
                            width: parent.width - 32
                            height: visible ? 1 : 0
                            color: Theme.dividerColor
                            opacity: termList.dragIndex >= 0 ? 0 : 1
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "createPublicDeckPinnedHeader"
        anchors { left: parent.left; right: parent.right; top: scroll.top }
        height: 80
        color: Theme.colors.surface
        visible: scroll.contentY > addWordsHeader.y
        AddWordsButton {
            objectName: "createPublicDeckAddWordsPinned"
            y: 16
            width: screen.width - 64
            onClicked: screen.addWords()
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
