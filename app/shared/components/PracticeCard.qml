import QtQuick
import QtQuick.Shapes
import Tavirol

// The practice card of home: the words a lesson would take now, a countdown to the next term
// due, or an invitation to add terms. The ready face starts the lesson on a tap.
Item {
    id: card
    objectName: "practiceCard"
    readonly property PracticeCardModel model: practice
    // Opens the add-a-word screen (the no-terms face).
    signal addTermsRequested()
    // The countdown's information icon.
    signal spacedRepetitionInfoRequested()
    implicitHeight: practice.face === "noCards" ? 87 : practice.face === "loading" ? 118 : 88 + 30 + 30

    PracticeCardModel { id: practice }

    Loading {
        visible: practice.face === "loading"
        anchors.centerIn: parent
    }

    // The no-terms face: a dashed rounded frame around a plus and the invitation.
    Item {
        id: noCards
        objectName: "practiceCardNoCards"
        visible: practice.face === "noCards"
        width: card.width
        height: 87
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.colors.primary
                strokeWidth: 1
                strokeStyle: ShapePath.DashLine
                dashPattern: [6, 2]
                fillColor: "transparent"
                startX: 24; startY: 0.5
                PathLine { x: noCards.width - 24; y: 0.5 }
                PathArc { x: noCards.width - 0.5; y: 24; radiusX: 23.5; radiusY: 23.5 }
                PathLine { x: noCards.width - 0.5; y: noCards.height - 24 }
                PathArc { x: noCards.width - 24; y: noCards.height - 0.5; radiusX: 23.5; radiusY: 23.5 }
                PathLine { x: 24; y: noCards.height - 0.5 }
                PathArc { x: 0.5; y: noCards.height - 24; radiusX: 23.5; radiusY: 23.5 }
                PathLine { x: 0.5; y: 24 }
                PathArc { x: 24; y: 0.5; radiusX: 23.5; radiusY: 23.5 }
            }
        }
        Column {
            anchors.centerIn: parent
            spacing: 8
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 24
                height: 24
                source: Assets.icon("plus24")
            }
            Text {
                objectName: "practiceCardNoTermsText"
                text: I18n.t("home_page.no_terms")
                font: Theme.texts.titleSmall.font
                color: Theme.colors.primary
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: card.addTermsRequested()
        }
    }

    // The stacked frame: three primary cards, the face on the front one.
    Item {
        id: stackFrame
        objectName: "practiceCardStack"
        visible: practice.face === "ready" || practice.face === "countdown"
        width: card.width
        height: 88
        property real press: 0
        Behavior on press { enabled: !Motion.reduced; NumberAnimation { duration: stackFrame.press > 0.5 ? 100 : 1500; easing.type: Easing.OutCubic } }

        // The entrance, once, when the stack first shows: the layers rise into place with a
        // bounce (the curve is applied per layer by the model; the progress runs linearly).
        property real entrance: 1
        property bool entered: false
        function enter() {
            if (stackFrame.entered || !stackFrame.visible)
                return;
            stackFrame.entered = true;
            if (Motion.reduced)
                return;
            stackFrame.entrance = 0;
            entranceAnimation.start();
        }
        onVisibleChanged: stackFrame.enter()
        Component.onCompleted: stackFrame.enter()
        NumberAnimation {
            id: entranceAnimation
            target: stackFrame
            property: "entrance"
            from: 0
            to: 1
            duration: 1200
        }

        component Layer: DecoratedFlashcard {
            id: stackLayer
            property int depth: 0
            property real press: 0
            property real entranceShift: 0
            height: 88
            backgroundColor: Theme.colors.primary
            shadowOffsetY: stackLayer.depth === 2 ? 0 : 4
            opacity: stackLayer.depth === 0 ? 1 : 0.85
            transform: [
                Scale {
                    origin.x: stackLayer.width / 2
                    origin.y: 88
                    xScale: (1 - 0.1 * stackLayer.depth) - 0.05 * stackLayer.press
                    yScale: (1 - 0.1 * stackLayer.depth) - 0.05 * stackLayer.press
                },
                Translate {
                    y: 15 * stackLayer.depth + (27 - 12.5 * stackLayer.depth) * stackLayer.press + stackLayer.entranceShift
                }
            ]
        }
        Layer {
            objectName: "practiceCardLayer2"
            width: stackFrame.width; depth: 2; press: stackFrame.press
            entranceShift: practice.entranceShift(2, stackFrame.entrance)
        }
        Layer {
            objectName: "practiceCardLayer1"
            width: stackFrame.width; depth: 1; press: stackFrame.press
            entranceShift: practice.entranceShift(1, stackFrame.entrance)
        }
        Layer {
            objectName: "practiceCardLayer0"
            width: stackFrame.width; depth: 0; press: stackFrame.press
            entranceShift: practice.entranceShift(0, stackFrame.entrance)
        }

        Row {
            objectName: "practiceCardReady"
            visible: practice.face === "ready"
            z: 3
            anchors.centerIn: parent
            anchors.verticalCenterOffset: practice.entranceShift(0, stackFrame.entrance)
            spacing: 16
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "practiceWordsLabel"
                    text: I18n.plural("practiceCard.submit", practice.shownCount, [String(practice.shownCount)])
                    font.family: Theme.texts.titleLarge.font.family
                    font.pixelSize: 26
                    font.weight: Font.DemiBold
                    color: Theme.colors.onPrimary
                }
                Text {
                    objectName: "practiceExtraWords"
                    visible: practice.extraCount > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: "(+" + practice.extraCount + ")"
                    font: Theme.texts.bodySmall.font
                    color: Qt.rgba(Theme.colors.onPrimary.r, Theme.colors.onPrimary.g, Theme.colors.onPrimary.b, 0.7)
                }
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                source: Assets.icon("next32")
            }
        }

        Column {
            objectName: "practiceCardCountdown"
            visible: practice.face === "countdown"
            z: 3
            anchors.centerIn: parent
            anchors.verticalCenterOffset: practice.entranceShift(0, stackFrame.entrance)
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.t("learning_pages.finish.studyAvailabilityTimer")
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onPrimary
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Item { width: 24; height: 24 }
                Loader {
                    id: countdownLoader
                    anchors.verticalCenter: parent.verticalCenter
                    // The remaining time is taken when the face is made; given inline, the
                    // countdown has it before its clock starts.
                    active: practice.face === "countdown"
                    // The linter cannot follow ids into a Loader's unbound component (see
                    // docs/qml-lint.md).
                    // qmllint disable unqualified
                    sourceComponent: SpacedRepetitionCountdown {
                        remainingSeconds: practice.remainingSeconds
                        color: Theme.colors.onPrimary
                        onEnded: practice.refresh()
                    }
                    // qmllint enable unqualified
                }
                Image {
                    objectName: "practiceCardInfo"
                    width: 24
                    height: 24
                    source: Assets.icon("info32")
                    MouseArea {
                        anchors.fill: parent
                        onClicked: card.spacedRepetitionInfoRequested()
                    }
                }
            }
        }

        // Under the faces, so that the countdown's information icon takes its own taps.
        MouseArea {
            objectName: "practiceCardTapArea"
            z: 2
            anchors.fill: parent
            onPressed: stackFrame.press = 1
            onCanceled: stackFrame.press = 0
            onReleased: stackFrame.press = 0
            onClicked: {
                if (practice.tappable)
                    practice.start();
            }
        }
    }
}
