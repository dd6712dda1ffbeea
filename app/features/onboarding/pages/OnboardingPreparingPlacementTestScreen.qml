pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The course being prepared: over 5.5 s a percentage counts up round a ring while the
// mascot searches among flying word cards and the answers appear as chips. The count rests
// at 85 % until the preparation is done; continue works at 100 %.
OnboardingScreenWrapper {
    id: page
    objectName: "onboardingPreparingPlacementTestScreen"
    readonly property OnboardingPreparingModel pageModel: OnboardingPreparingModel {}
    // Tests and pictures hold the count still.
    property bool runCount: true
    contentType: "primary"
    showBackButton: true
    showSubmitButton: false
    title: I18n.t("onboarding.preparation.title")
    Component.onCompleted: {
        // Back discards the placement test of the pair before the frame goes back.
        page.onBack = () => page.pageModel.backPressed()
        page.pageModel.start()
    }

    NumberAnimation {
        id: count
        target: page.pageModel
        property: "progress"
        from: 0
        to: 1
        duration: 5500
        running: page.runCount
        onFinished: page.pageModel.progressCompleted()
    }
    property real searching
    NumberAnimation on searching {
        from: 0
        to: 1
        duration: 2000
        loops: Animation.Infinite
        running: page.pageModel.loading && !Motion.reduced
    }

    Column {
        id: body
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 12
        readonly property real ringSide: Math.min(0.66 * width, 0.42 * height)

        Item {
            id: ring
            objectName: "preparingRing"
            width: body.ringSide
            height: body.ringSide
            anchors.horizontalCenter: parent.horizontalCenter
            OnboardingRingPainter {
                anchors.fill: parent
                progress: page.pageModel.effectiveProgress
                color: Theme.colors.onPrimary
            }
            ImageAsset {
                width: 0.58 * ring.width * 0.83
                height: 0.58 * ring.height
                anchors.centerIn: parent
                transformOrigin: Item.Bottom
                rotation: Math.sin(2 * Math.PI * page.searching) * 0.05 * 180 / Math.PI
                source: Assets.image("mascotDetective")
                Accessible.ignored: true
            }
            Repeater {
                model: 4
                delegate: Rectangle {
                    id: card
                    required property int index
                    readonly property var motion: OnboardingArtMath.flyingCard(page.searching, card.index)
                    readonly property var words: page.pageModel.words
                    visible: page.pageModel.loading && !Motion.reduced
                    width: 0.30 * ring.width
                    height: 0.14 * ring.width
                    x: ring.width / 2 - width / 2 + card.motion.x * ring.width
                    y: ring.height / 2 - height / 2 + card.motion.y * ring.width
                    rotation: card.motion.rotation
                    opacity: card.motion.opacity
                    radius: 0.03 * ring.width
                    color: "white"
                    border.width: 2
                    border.color: "#9DB2FF"
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 0.04 * ring.width
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 6
                        font.pixelSize: 0.07 * ring.width
                        font.bold: true
                        color: "#2F54E2"
                        text: card.words.length > 0 ? card.words[card.index % card.words.length] : ""
                    }
                }
            }
        }

        Text {
            objectName: "preparingPercent"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.pageModel.percent + "%"
            font.family: Theme.texts.displayLarge.font.family
            font.pixelSize: 44
            font.bold: true
            color: Theme.colors.onPrimary
        }

        Text {
            id: message
            objectName: "preparingMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            fontSizeMode: Text.VerticalFit
            minimumPixelSize: 10
            height: 48
            text: page.pageModel.topMessage
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onPrimary
            onTextChanged: if (!Motion.reduced) messageFade.restart()
            NumberAnimation on opacity { id: messageFade; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic; running: false }
        }

        // each row of chips centred on its own
        CenteredFlow {
            id: chips
            objectName: "preparingChips"
            width: parent.width
            height: implicitHeight
            spacing: 10
            Repeater {
                model: page.pageModel.chips
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    required property int index
                    objectName: "preparingChip"
                    readonly property bool shown: chip.index < page.pageModel.visibleChips
                    visible: chip.shown
                    width: Math.min((page.width - 58) / 2, chipRow.implicitWidth + 24)
                    height: Math.max(36, chipRow.implicitHeight + 12)
                    radius: height / 2
                    color: Theme.withOpacity(Theme.colors.onPrimary, 0.14)
                    opacity: Motion.reduced ? 1 : 0
                    scale: Motion.reduced ? 1 : 0.85
                    onShownChanged: if (chip.shown && !Motion.reduced) chipIn.restart()
                    Component.onCompleted: if (chip.shown && !Motion.reduced) chipIn.restart()
                    ParallelAnimation {
                        id: chipIn
                        NumberAnimation { target: chip; property: "opacity"; to: 1; duration: 500 }
                        NumberAnimation { target: chip; property: "scale"; to: 1; duration: 500; easing.type: Easing.OutCubic }
                    }
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle {
                            width: 20; height: 20; radius: 10
                            anchors.verticalCenter: parent.verticalCenter
                            color: Theme.colors.onPrimary
                            Text { anchors.centerIn: parent; text: "\u2713"; font.pixelSize: 12; font.bold: true; color: Theme.colors.primary }
                        }
                        Text {
                            width: Math.min(implicitWidth, (page.width - 58) / 2 - 50)
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData
                            maximumLineCount: 2
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                            font: Theme.texts.titleSmall.font
                            color: Theme.colors.onPrimary
                        }
                    }
                }
            }
        }
    }

    // the page's own continue button: full width, 64 high, at least 48 above the bottom
    Rectangle {
        id: continueButton
        objectName: "preparingContinueButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 24; rightMargin: 24; bottomMargin: 48 }
        height: 64
        radius: 32
        enabled: page.pageModel.continueEnabled
        color: enabled ? Theme.colors.onPrimary : Theme.withOpacity(Theme.colors.onPrimary, 0.3)
        Text {
            id: continueLabel
            objectName: "preparingContinueLabel"
            anchors.centerIn: parent
            text: I18n.tCapitalized("common.actions.continue")
            font: Theme.texts.titleMedium.font
            color: Theme.colors.primary
            opacity: continueButton.enabled ? 1 : 0
            transform: Translate { id: labelSlide; x: 0 }
        }
        onEnabledChanged: if (enabled && !Motion.reduced) labelIn.restart()
        ParallelAnimation {
            id: labelIn
            NumberAnimation { target: continueLabel; property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
            NumberAnimation { target: labelSlide; property: "x"; from: -50; to: 0; duration: 200; easing.type: Easing.OutCubic }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: page.pageModel.continueTapped()
        }
    }
}
