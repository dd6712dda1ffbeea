pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The typing card: the translation as the prompt, one cell per letter over a hidden text
// field that always holds one space (every edit is read back by TypingModeFlashcardModel and
// the field reset), the status line and the correct answer once compared. The stack drags it
// like a term card and hands its swipes to the model; while dragged the card shows its front
// face, whichever side is up. After the answer a tap turns the card to the back of a term card.
Item {
    id: card
    objectName: "typingModeFlashcard"
    property string cardKey
    property bool isTop: false
    property QtObject stackModel: null
    // Set by the stack while the card follows the finger.
    property bool dragging: false
    readonly property TypingModeFlashcardModel model: vm
    readonly property var backFace: vm.backFace

    TypingModeFlashcardModel {
        id: vm
        stack: card.stackModel
        cardKey: card.cardKey
        isTop: card.isTop
        onCardChanged: {
            if (!flip.frontShows)
                flip.toggle();
        }
    }

    function rowWidth(list) {
        let w = 0;
        for (let i = 0; i < list.length; ++i)
            w += (list[i].kind === "space" ? 28 : 32) + (i > 0 ? 6 : 0);
        return w;
    }

    function resetField() {
        field.text = " ";
        field.cursorPosition = 1;
    }

    Item {
        id: frame
        width: card.width
        height: card.height
        transform: FlashcardSuccessExitAnimation { card: frame; leaving: vm.exiting }

        FlipCard {
            id: flip
            objectName: "typingFlipCard"
            anchors.fill: parent
            speed: 200
            side: "front"
            flipDisabled: !(vm.canFlip && card.isTop)
            showFront: card.dragging
            onFlipStarted: AppHaptics.selectionClick()

            front: DecoratedFlashcard {
                anchors.fill: parent
                shadowOffsetY: 4
                Flickable {
                    id: frontFace
                    visible: card.isTop
                    anchors.fill: parent
                    anchors.margins: 20
                    contentHeight: Math.max(height, body.implicitHeight)
                    clip: true
                    // Scrolls only when the content overflows; otherwise taps reach the flip card.
                    interactive: frontFace.contentHeight > frontFace.height
                    Column {
                        id: body
                        width: frontFace.width
                        spacing: 16
                        // While the face scrolls, the flip card does not see taps: turn it from here.
                        TapHandler {
                            enabled: frontFace.interactive && vm.canFlip && card.isTop
                            onTapped: flip.toggle()
                        }
                        Text {
                            width: body.width
                            topPadding: 8
                            horizontalAlignment: Text.AlignHCenter
                            text: I18n.t("learning_pages.learning.typing.type_word")
                            font: Theme.texts.labelLarge.font
                            color: Theme.colors.onSurfaceVariant
                        }
                        Text {
                            objectName: "typingPrompt"
                            width: body.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 16
                            text: vm.prompt
                            font.family: Theme.texts.titleLarge.font.family
                            font.pixelSize: 26
                            font.weight: Font.DemiBold
                            color: Theme.colors.onSurface
                        }
                        Text {
                            visible: vm.category !== "" && TermCardSpeech.preferencesRevision >= 0
                                     && TermCardSpeech.showsDetail("wordFront", "partOfSpeech")
                            width: body.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: vm.category
                            font: Theme.texts.bodyMedium.font
                            color: Theme.colors.onSurfaceVariant
                        }
                        Item {
                            id: cellArea
                            width: body.width
                            height: Math.max(32, cells.implicitHeight)
                            // Under the cells: a tap between cells focuses the field; a tap on a cell moves the cursor.
                            TextInput {
                                id: field
                                objectName: "typingField"
                                anchors.fill: parent
                                visible: vm.inputActive
                                enabled: vm.inputActive && card.isTop
                                opacity: 0
                                text: " "
                                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                                focus: vm.inputActive && card.isTop
                                onTextEdited: {
                                    if (vm.fieldEdited(field.text))
                                        card.resetField();
                                }
                                Component.onCompleted: field.cursorPosition = 1
                            }
                            Flow {
                                id: cells
                                objectName: "typingCells"
                                // As wide as one row of the cells, at most the card's width, so rows are centred.
                                width: Math.min(cellArea.width, card.rowWidth(vm.cells))
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 6
                                Repeater {
                                    // By count, so the cells stay while their letters and colours change.
                                    model: vm.cells.length
                                    delegate: TypingModeCell {
                                        id: cellView
                                        required property int index
                                        readonly property var entry: vm.cells[cellView.index] ?? {}
                                        objectName: "typingCell_" + cellView.index
                                        kind: cellView.entry.kind ?? "letter"
                                        character: (cellView.entry.kind === "letter" ? cellView.entry.typed : cellView.entry.character) ?? ""
                                        cellState: cellView.entry.kind === "letter" ? cellView.entry.state : ""
                                        atCursor: vm.inputActive && cellView.entry.kind === "letter" && cellView.entry.letterIndex === vm.cursor
                                        onTapped: {
                                            vm.cellTapped(cellView.index);
                                            field.forceActiveFocus();
                                            card.resetField();
                                        }
                                    }
                                }
                            }
                        }
                        Text {
                            objectName: "typingStatus"
                            width: body.width
                            height: 24
                            horizontalAlignment: Text.AlignHCenter
                            text: vm.statusKey === "" ? "" : I18n.t(vm.statusKey)
                            opacity: vm.statusKey === "" ? 0 : 1
                            scale: vm.statusKey === "" ? 0.8 : 1
                            Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 200 } }
                            Behavior on scale { enabled: !Motion.reduced; NumberAnimation { duration: 200 } }
                            font: Theme.texts.titleMedium.font
                            color: vm.state === "resultCorrect" ? "#4CAF50" : vm.state === "resultPartial" ? "#FFC107"
                                 : vm.state === "resultIncorrect" ? "#F44336" : Theme.colors.onSurface
                        }
                        Rectangle {
                            id: answerBox
                            objectName: "typingCorrectAnswer"
                            visible: vm.showCorrectAnswer
                            width: body.width
                            height: answerColumn.implicitHeight + 24
                            radius: 16
                            color: Theme.colors.surfaceContainerHighest
                            opacity: 0
                            onVisibleChanged: if (visible) reveal.restart()
                            SequentialAnimation {
                                id: reveal
                                PauseAnimation { duration: Motion.reduced ? 0 : 300 }
                                NumberAnimation { target: answerBox; property: "opacity"; to: 1; duration: Motion.reduced ? 0 : 300 }
                            }
                            Column {
                                id: answerColumn
                                anchors.centerIn: parent
                                width: parent.width - 24
                                spacing: 4
                                Text {
                                    width: answerColumn.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: I18n.t("learning_pages.learning.typing.correct_answer")
                                    font: Theme.texts.labelLarge.font
                                    color: Theme.colors.onSurfaceVariant
                                }
                                Text {
                                    width: answerColumn.width
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    text: vm.answer
                                    font: Theme.texts.titleLarge.font
                                    color: Theme.colors.primary
                                }
                            }
                        }
                    }
                }
            }
            back: DecoratedFlashcard {
                anchors.fill: parent
                shadowOffsetY: 4
                TermFlashcardFace {
                    objectName: "typingBackFace"
                    anchors.fill: parent
                    face: "back"
                    empty: !card.isTop
                    title: card.backFace.text ?? ""
                    prefix: card.backFace.prefix ?? ""
                    category: card.backFace.category ?? ""
                    transcription: card.backFace.transcription ?? ""
                    translation: card.backFace.translation ?? ""
                    otherTranslations: card.backFace.otherTranslations ?? ""
                    example: card.backFace.example ?? ""
                    highlightedWord: card.backFace.text ?? ""
                    picture: card.backFace.picture ?? ""
                    details: card.backFace.details ?? ({})
                    titleScriptBased: (card.backFace.details ?? {}).textScriptBased === true
                    onTapped: target => TermCardSpeech.speakTap(target)
                }
            }
        }
    }
}
