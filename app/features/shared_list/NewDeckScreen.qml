import QtQuick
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
        StepDots {
            objectName: "newDeckStepDots"
            anchors.centerIn: parent
            count: 3
            current: wizard.step
        }
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: nextButton.top; bottomMargin: 12 }
        visible: !wizard.starting

        NameStep {
            objectName: "newDeckNameStep"
            anchors.fill: parent
            visible: wizard.step === 0
            label: wizard.stepLabel
            name: wizard.name
            description: wizard.description
            nameError: wizard.nameError
            focusName: !wizard.starting && wizard.step === 0 && wizard.name.length === 0
            onNameEdited: value => wizard.name = value
            onDescriptionEdited: value => wizard.description = value
            onConfirmed: wizard.confirmName()
        }
        WordsStep {
            objectName: "newDeckWordsStep"
            anchors.fill: parent
            visible: wizard.step === 1
            label: wizard.stepLabel
            wordCount: wizard.wordCount
            view: wizard.wordsView
            onPick: wizard.pick()
            onAddNew: wizard.addNewWord()
        }
        WhoStep {
            objectName: "newDeckWhoStep"
            anchors.fill: parent
            visible: wizard.step === 2
            label: wizard.stepLabel
            visibility: wizard.visibility
            shownAs: wizard.shownAs
            onChosen: value => wizard.visibility = value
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

    // Step 1: the name and the description; the name's error shows when the wizard gives one.
    component NameStep: Flickable {
        id: nameStep
        property string label
        property string name
        property string description
        property string nameError
        property bool focusName: false
        signal nameEdited(string value)
        signal descriptionEdited(string value)
        signal confirmed()
        contentHeight: nameColumn.height + 32
        clip: true
        Column {
            id: nameColumn
            x: 24
            y: 16
            width: nameStep.width - 48
            spacing: 0
            StepHeader {
                width: parent.width
                label: nameStep.label
                title: I18n.t("shared_list.step1.title")
                text: I18n.t("shared_list.step1.text")
            }
            Item { width: 1; height: 24 }
            DeckTextField {
                objectName: "newDeckName"
                width: parent.width
                label: I18n.t("shared_list.new.name")
                error: nameStep.nameError
                maxLength: 25
                text: nameStep.name
                startFocused: nameStep.focusName
                onEdited: value => nameStep.nameEdited(value)
                onAccepted: nameStep.confirmed()
            }
            Item { width: 1; height: 8 }
            DeckTextField {
                objectName: "newDeckDescription"
                width: parent.width
                label: I18n.t("shared_list.step1.description")
                multiLine: true
                maxLength: 200
                text: nameStep.description
                onEdited: value => nameStep.descriptionEdited(value)
            }
        }
    }

    // Step 2: the chosen words in the word-list view, with picking and adding above them.
    component WordsStep: WordListView {
        id: wordsStep
        property string label
        property int wordCount: 0
        signal pick()
        signal addNew()
        headerSections: [
            Column {
                width: parent ? parent.width : 358
                spacing: 0
                StepHeader {
                    width: parent.width
                    label: wordsStep.label
                    title: I18n.t("shared_list.step2.title")
                }
                Item { width: 1; height: 16 }
                DeckWordButtons {
                    width: parent.width
                    onPick: wordsStep.pick()
                    onAddNew: wordsStep.addNew()
                }
                Item { width: 1; height: 24 }
                Item {
                    width: parent.width
                    height: inDeck.implicitHeight
                    Text {
                        id: inDeck
                        text: I18n.t("shared_list.step2.in_deck")
                        font: Theme.texts.titleMedium.font
                        color: Theme.colors.onSurface
                    }
                    Text {
                        objectName: "newDeckWordCount"
                        anchors.right: parent.right
                        anchors.baseline: inDeck.baseline
                        text: I18n.plural("models.words.displayName", wordsStep.wordCount, [String(wordsStep.wordCount)])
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
    component WhoStep: Flickable {
        id: whoStep
        property string label
        property string visibility: "link"
        property string shownAs
        signal chosen(string value)
        contentHeight: whoColumn.height + 32
        clip: true
        Column {
            id: whoColumn
            x: 24
            y: 16
            width: whoStep.width - 48
            spacing: 0
            StepHeader {
                width: parent.width
                label: whoStep.label
                title: I18n.t("shared_list.step3.title")
                text: I18n.t("shared_list.step3.text")
            }
            Item { width: 1; height: 20 }
            DeckVisibilityOptions {
                width: parent.width
                current: whoStep.visibility
                onChosen: value => whoStep.chosen(value)
            }
            Item { width: 1; height: 16 }
            Row {
                width: parent.width
                spacing: 6
                LineIcon {
                    width: 18
                    height: 18
                    name: "person"
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    objectName: "newDeckShownAs"
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WordWrap
                    text: whoStep.shownAs
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
