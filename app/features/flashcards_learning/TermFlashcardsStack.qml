pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The top three cards of the lesson, each at its depth (scale 1 - 0.15 d, 55 d lower, moved
// with a 400 ms bounce), keyed by the model so that a card keeps its view while it moves up.
// The top card follows the finger; a drag released past 0.2 of the width answers it. Term
// cards are drawn here; the other card kinds come from their own files by kind.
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
                transform: [
                    Rotation {
                        readonly property real nudge: slot.isTop && slot.kind === "term" ? stack.guideNudge : 0
                        origin.x: slot.width / 2
                        origin.y: slot.height
                        angle: nudge * 0.14 * 180 / Math.PI
                    },
                    Translate { x: slot.isTop && slot.kind === "term" ? stack.guideNudge * 72 : 0 }
                ]

                DragHandler {
                    id: drag
                    enabled: slot.isTop && slot.kind === "term"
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
                            stack.viewModel.swipeLeft();
                        } else if (answered === "right") {
                            AppHaptics.lightImpact();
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
