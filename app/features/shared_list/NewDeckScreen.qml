import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The new-deck wizard: the step dots, one step at a time (name, words, who may open it)
// and the button that goes on; success replaces the wizard by the deck-ready page.
Rectangle {
    id: screen
    objectName: "newDeckScreen"
    color: Theme.pageBackground
    // The route's extra value: the list the deck starts from, or nothing.
    property var routeExtra: null

    NewDeckModel {
        id: wizard
        onCloseRequested: AppNavigation.pop()
        onFinished: deckReady => {
            AppNavigation.pop();
            AppNavigation.pushNamed("sharedDeckReady", {}, deckReady);
        }
    }
    Component.onCompleted: wizard.routeExtra = screen.routeExtra

    Loading {
        objectName: "newDeckStarting"
        anchors.centerIn: parent
        visible: wizard.starting
    }

    Item {
        id: bar
        width: parent.width
        height: 56
        visible: !wizard.starting
        // A cross on the first step (it closes the wizard, as Escape does there); on the
        // others a back arrow, which Escape finds too, one step back.
        CrossIconButton {
            objectName: "newDeckClose"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: wizard.step === 0
            tint: Theme.colors.onSurface
            onClicked: wizard.back()
        }
        BackIconButton {
            objectName: "newDeckBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: wizard.step > 0
            action: () => wizard.back()
        }
        Row {
            objectName: "newDeckStepDots"
            anchors.centerIn: parent
            spacing: 6
            Repeater {
                // whether each dot is marked
                model: [wizard.step >= 0, wizard.step >= 1, wizard.step >= 2]
                delegate: Rectangle {
                    id: dot
                    required property int index
                    required property bool modelData
                    objectName: "newDeckStepDot_" + dot.index
                    width: 40
                    height: 6
                    radius: 3
                    color: dot.modelData ? Theme.colors.primary : Theme.colors.outlineVariant
                    Behavior on color { ColorAnimation { duration: 200 } }
                }
            }
        }
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: nextButton.top; bottomMargin: 12 }
        visible: !wizard.starting

        // Step 1: the name and the description.
        Flickable {
            objectName: "newDeckNameStep"
            anchors.fill: parent
            visible: wizard.step === 0
            contentHeight: nameColumn.height + 32
            clip: true
            Column {
                id: nameColumn
                x: 24
                y: 16
                width: parent.width - 48
                spacing: 8
                StepHeader {
                    width: parent.width
                    label: wizard.stepLabel
                    title: I18n.t("shared_list.step1.title")
                    text: I18n.t("shared_list.step1.text")
                }
                Item { width: 1; height: 16 }
                TextField {
                    id: nameField
                    objectName: "newDeckName"
                    width: parent.width
                    placeholderText: I18n.t("shared_list.new.name")
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurface
                    maximumLength: 25
                    inputMethodHints: Qt.ImhNoPredictiveText
                    text: wizard.name
                    focus: wizard.step === 0 && wizard.name.length === 0
                    onTextEdited: wizard.name = nameField.text
                    onAccepted: wizard.confirmName()
                    background: Rectangle {
                        radius: 14
                        color: Theme.colors.surface
                        border.width: nameField.activeFocus ? 2 : 1
                        border.color: wizard.nameError !== "" ? Theme.colors.error
                                      : nameField.activeFocus ? Theme.colors.primary : Theme.colors.outlineVariant
                    }
                    padding: 14
                }
                Row {
                    width: parent.width
                    Text {
                        objectName: "newDeckNameError"
                        width: parent.width - counter.width
                        text: wizard.nameError
                        wrapMode: Text.WordWrap
                        font: Theme.texts.bodySmall.font
                        color: Theme.colors.error
                    }
                    Text {
                        id: counter
                        text: nameField.length + "/25"
                        font: Theme.texts.bodySmall.font
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                CappedTextArea {
                    id: descriptionField
                    objectName: "newDeckDescription"
                    width: parent.width
                    maxLength: 200
                    wrapMode: TextEdit.Wrap
                    placeholderText: I18n.t("shared_list.step1.description")
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurface
                    text: wizard.description
                    onTextChanged: wizard.description = descriptionField.text
                    height: Math.max(2, Math.min(4, descriptionField.lineCount)) * 22 + 28
                    padding: 14
                    background: Rectangle {
                        radius: 14
                        color: Theme.colors.surface
                        border.width: descriptionField.activeFocus ? 2 : 1
                        border.color: descriptionField.activeFocus ? Theme.colors.primary : Theme.colors.outlineVariant
                    }
                }
                Text {
                    anchors.right: parent.right
                    text: descriptionField.length + "/200"
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }

        // Step 2: the chosen words in the word-list view, with picking and adding.
        WordListView {
            objectName: "newDeckWordsStep"
            anchors.fill: parent
            visible: wizard.step === 1
            view: wizard.wordsView
            headerSections: [
                Column {
                    width: parent ? parent.width : 358
                    spacing: 16
                    StepHeader {
                        width: parent.width
                        label: wizard.stepLabel
                        title: I18n.t("shared_list.step2.title")
                    }
                    DeckWordButtons {
                        width: parent.width
                        onPick: wizard.pick()
                        onAddNew: wizard.addNewWord()
                    }
                    Item {
                        width: parent.width
                        height: inDeck.implicitHeight + 8
                        Text {
                            id: inDeck
                            y: 8
                            text: I18n.t("shared_list.step2.in_deck")
                            font: Theme.texts.titleMedium.font
                            color: Theme.colors.onSurface
                        }
                        Text {
                            objectName: "newDeckWordCount"
                            anchors.right: parent.right
                            anchors.baseline: inDeck.baseline
                            text: I18n.plural("models.words.displayName", wizard.wordCount, [String(wizard.wordCount)])
                            font: Theme.texts.bodySmall.font
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
            ]
            emptyState: Component {
                Text {
                    objectName: "newDeckNoWords"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: I18n.t("shared_list.new.no_words")
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }

        // Step 3: who may open the deck, and the name it is shown under.
        Flickable {
            objectName: "newDeckWhoStep"
            anchors.fill: parent
            visible: wizard.step === 2
            contentHeight: whoColumn.height + 32
            clip: true
            Column {
                id: whoColumn
                x: 24
                y: 16
                width: parent.width - 48
                spacing: 0
                StepHeader {
                    width: parent.width
                    label: wizard.stepLabel
                    title: I18n.t("shared_list.step3.title")
                    text: I18n.t("shared_list.step3.text")
                }
                Item { width: 1; height: 20 }
                DeckVisibilityOptions {
                    width: parent.width
                    current: wizard.visibility
                    onChosen: value => wizard.visibility = value
                }
                Item { width: 1; height: 16 }
                Text {
                    objectName: "newDeckShownAs"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: wizard.shownAs
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }

    AppButton {
        id: nextButton
        objectName: "newDeckNext"
        visible: !wizard.starting
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        presets: ["filledPrimary", "minimumSize:64"]
        enabled: wizard.canGoOn
        text: wizard.saving ? "" : wizard.step === 2 ? I18n.t("shared_list.step3.create") : I18n.t("common.actions.next")
        onClicked: wizard.next()
        Loading {
            anchors.centerIn: parent
            visible: wizard.saving
            size: 24
        }
    }
}
