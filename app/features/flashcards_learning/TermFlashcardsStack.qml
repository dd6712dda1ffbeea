pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The top three cards of the lesson, each at its depth (scale 1 - 0.15 d, 55 d lower, moved
// with a 400 ms bounce), keyed by the model so that a card keeps its view while it moves up.
// The top term or typing card follows the finger; a drag released past 0.2 of the width
// answers it (the typing card through its own model, showing its front face while dragged). Term cards are drawn here; the other
// card kinds come from their own files by kind. The pile enters once: from 100 lower over
// 500 ms, stretched up from its bottom centre (0.2 to 1 high) and faded in over 250 ms,
// ease-out-cubic. The sounds-like respellings of the terms of every term card of the lesson
// are asked for ahead.
Item {
    id: stack
    objectName: "termFlashcardsStack"
    required property FlashcardsStackSource viewModel
    readonly property FlashcardsStackState dragState: stack.viewModel.stackState as FlashcardsStackState
    property string leftSwipeTipKey: "learning_pages.learning.forgotSwipeTip"
    property string rightSwipeTipKey: "learning_pages.learning.rememberSwipeTip"
    // Exercise card files by kind; a kind without a file shows an empty card.
    property var exerciseViews: ({})
    // The first-lesson guide's swing of the top term card (-1...1): turned about its bottom
    // centre by 0.14 rad per unit and moved 72 sideways.
    property real guideNudge: 0

    transform: [
        Scale {
            id: entranceScale
            origin.x: stack.width / 2
            origin.y: stack.height
            yScale: Motion.reduced ? 1 : 0.2
        },
        Translate {
            id: entranceShift
            y: Motion.reduced ? 0 : 100
        }
    ]
    opacity: Motion.reduced ? 1 : 0
    ParallelAnimation {
        id: entrance
        objectName: "learningCardStackEntrance"
        NumberAnimation { target: entranceShift; property: "y"; from: 100; to: 0; duration: 500; easing.type: Easing.OutCubic }
        NumberAnimation { target: entranceScale; property: "yScale"; from: 0.2; to: 1; duration: 250; easing.type: Easing.OutCubic }
        NumberAnimation { target: stack; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    Component.onCompleted: {
        if (!Motion.reduced)
            entrance.start();
    }

    SoundsLikePrefetch {
        objectName: "lessonSoundsLikePrefetch"
        termIds: stack.viewModel.prefetchTermIds
    }

    // Each time it comes into view it fades in (linear) and rises from 150 lower
    // (ease-out-expo), both over 150 ms.
    Text {
        id: swipeLabel
        objectName: "swipeLabel"
        readonly property string direction: stack.dragState.direction
        visible: swipeLabel.direction !== "none"
        y: 32
        width: stack.width
        horizontalAlignment: Text.AlignHCenter
        text: swipeLabel.direction === "right" ? I18n.t(stack.rightSwipeTipKey)
            : swipeLabel.direction === "left" ? I18n.t(stack.leftSwipeTipKey) : ""
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
        transform: Translate { id: labelRise; y: 0 }
        onVisibleChanged: {
            labelEntrance.stop();
            if (!swipeLabel.visible || Motion.reduced) {
                swipeLabel.opacity = 1;
                labelRise.y = 0;
                return;
            }
            labelEntrance.start();
        }
        ParallelAnimation {
            id: labelEntrance
            objectName: "swipeLabelEntrance"
            NumberAnimation { target: swipeLabel; property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.Linear }
            NumberAnimation { target: labelRise; property: "y"; from: 150; to: 0; duration: 150; easing.type: Easing.OutExpo }
        }
    }

    Repeater {
        model: stack.viewModel.stack
        delegate: Item {
            id: slot
            required property int index
            required property string cardKey
            required property string kind
            required property string termType
            required property int depth
            required property bool isTop
            required property string text
            required property string translation
            required property string example
            required property string prefix
            required property string transcription
            required property string category
            required property string picture
            required property string otherTranslations
            required property var details

            objectName: "stackCard_" + slot.depth
            readonly property real depthScale: 1 - 0.15 * slot.depth
            readonly property real depthShift: 55 * slot.depth
            width: stack.width
            height: stack.height
            z: slot.index
            enabled: slot.isTop && !stack.viewModel.blocked
            property bool placed: false
            Component.onCompleted: slot.placed = true

            transform: [
                Scale {
                    origin.x: slot.width / 2
                    origin.y: slot.height / 2
                    xScale: slot.depthScale
                    yScale: slot.depthScale
                    Behavior on xScale { enabled: slot.placed && !Motion.reduced; NumberAnimation { duration: 400; easing.type: Easing.OutBounce } }
                    Behavior on yScale { enabled: slot.placed && !Motion.reduced; NumberAnimation { duration: 400; easing.type: Easing.OutBounce } }
                },
                Translate {
                    y: slot.depthShift
                    Behavior on y { enabled: slot.placed && !Motion.reduced; NumberAnimation { duration: 400; easing.type: Easing.OutBounce } }
                }
            ]

            Item {
                id: dragged
                objectName: "draggedCard_" + slot.depth
                width: slot.width
                height: slot.height

                TermFlashcard {
                    objectName: "termCard_" + slot.depth
                    visible: slot.kind === "term"
                    anchors.fill: parent
                    termType: slot.termType
                    isTop: slot.isTop
                    text: slot.text
                    translation: slot.translation
                    example: slot.example
                    prefix: slot.prefix
                    transcription: slot.transcription
                    category: slot.category
                    picture: slot.picture
                    otherTranslations: slot.otherTranslations
                    details: slot.details
                    initialFront: stack.dragState.frontSide
                    onFlipped: front => stack.dragState.setSide(front)
                }
                Loader {
                    id: exercise
                    objectName: "exerciseCard_" + slot.depth
                    active: slot.kind !== "term"
                    anchors.fill: parent
                    source: slot.kind !== "term" && stack.exerciseViews[slot.kind] !== undefined
                            ? stack.exerciseViews[slot.kind] : ""
                }
                // An exercise card finds its card in the stack by key and knows whether it is on top.
                Binding { target: exercise.item; property: "stackModel"; value: stack.viewModel.stack; when: exercise.item !== null }
                Binding { target: exercise.item; property: "cardKey"; value: slot.cardKey; when: exercise.item !== null }
                Binding { target: exercise.item; property: "isTop"; value: slot.isTop; when: exercise.item !== null }
                // A dragged typing card shows its front face.
                Binding { target: dragged.typingCard; property: "dragging"; value: drag.active; when: dragged.typing }
                transform: [
                    Rotation {
                        readonly property real nudge: slot.isTop && slot.kind === "term" ? stack.guideNudge : 0
                        origin.x: slot.width / 2
                        origin.y: slot.height
                        angle: nudge * 0.14 * 180 / Math.PI
                    },
                    Translate { x: slot.isTop && slot.kind === "term" ? stack.guideNudge * 72 : 0 }
                ]

                // Term cards and the typing card follow the finger; the typing card answers its
                // own swipes (and takes none while it leaves).
                readonly property TypingModeFlashcard typingCard: slot.kind === "typing" ? exercise.item as TypingModeFlashcard : null
                readonly property bool typing: dragged.typingCard !== null
                DragHandler {
                    id: drag
                    objectName: "stackCardDrag_" + slot.depth
                    enabled: slot.isTop && (slot.kind === "term" || dragged.typing && !dragged.typingCard.model.exiting)
                    target: null
                    onActiveChanged: {
                        if (drag.active) {
                            stack.dragState.dragStarted();
                            return;
                        }
                        const answered = stack.dragState.dragEnded();
                        dragged.x = 0;
                        dragged.y = 0;
                        if (answered === "left") {
                            AppHaptics.lightImpact();
                            if (dragged.typing)
                                dragged.typingCard.model.swipeLeft();
                            else
                                stack.viewModel.swipeLeft();
                        } else if (answered === "right") {
                            AppHaptics.lightImpact();
                            if (dragged.typing)
                                dragged.typingCard.model.swipeRight();
                            else
                                stack.viewModel.swipeRight();
                        }
                    }
                    onCentroidChanged: {
                        if (!drag.active)
                            return;
                        stack.dragState.dragMoved(drag.centroid.scenePosition.x);
                        dragged.x = drag.activeTranslation.x;
                        dragged.y = drag.activeTranslation.y;
                    }
                }
            }
        }
    }
}
