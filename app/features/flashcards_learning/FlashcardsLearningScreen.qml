import QtQuick
import Tavirol

// The lesson: the progress bar, the card stack on its tinted background, the action row
// (undo, listen again, details) and the milestone while it shows. Every decision is in
// FlashcardsLearningViewModel.
Item {
    id: page
    objectName: "flashcardsLearningScreen"
    readonly property FlashcardsLearningViewModel viewModel: vm
    readonly property bool compact: page.height < 670

    FlashcardsLearningViewModel {
        id: vm
        onFailureAnimation: progressController.triggerFailureAnimation()
    }
    ProgressBarController { id: progressController }
    // The first-lesson guide of this lesson screen (its step, idle help and swing).
    FirstLessonGuideModel {
        id: guideModel
        stackState: vm.stackState
    }

    FlashcardsStackBackground {
        anchors.fill: parent
        dragState: vm.stackState as FlashcardsStackState
    }
    FirstLessonGuideBackdrop {
        anchors.fill: parent
        nudge: guideModel.nudge
    }

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: Theme.sizes.screenPaddingTop }
        height: 56
        BackIconButton {
            id: backButton
            objectName: "lessonBackButton"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            action: function () { vm.back(); }
        }
        ProgressBar {
            objectName: "lessonProgress"
            anchors { left: backButton.right; right: actions.left; verticalCenter: parent.verticalCenter; leftMargin: 8; rightMargin: 8 }
            value: vm.progressValue
            max: vm.progressTotal
            label: vm.progressLabel
            barHeight: 4
            controller: progressController
        }
        Row {
            id: actions
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            width: 88
            layoutDirection: Qt.RightToLeft
            LessonIconButton {
                id: settingsButton
                objectName: "lessonSettingsButton"
                icon: "settings32"
                // Hidden, it keeps its place so that the progress bar does not move.
                opacity: vm.settingsVisible ? (settingsButton.enabled ? 1 : 0.3) : 0
                enabled: vm.settingsVisible && !vm.milestoneShowing && !vm.blocked
                onClicked: vm.openSettings()
            }
            LessonGuideButton {
                anchors.verticalCenter: parent.verticalCenter
                shown: guideModel.buttonVisible
                enabled: !vm.milestoneShowing && !vm.blocked
                onClicked: guideModel.replay(!(vm.stackState as FlashcardsStackState).frontSide)
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: actionRow.top; bottomMargin: 36 }
        enabled: !vm.milestoneShowing

        TermFlashcardsStack {
            id: stack
            anchors.fill: parent
            anchors.leftMargin: page.compact ? 32 : 40
            anchors.rightMargin: page.compact ? 32 : 40
            anchors.topMargin: page.compact ? 16 : 40
            anchors.bottomMargin: page.compact ? 16 : 40
            viewModel: vm
            guideNudge: guideModel.nudge
            exerciseViews: ({
                "oneOfFour": Qt.resolvedUrl("exercises/OneOfFourFlashcard.qml"),
                "matchPairs": Qt.resolvedUrl("exercises/MatchPairsFlashcard.qml"),
                "typing": Qt.resolvedUrl("exercises/TypingModeFlashcard.qml")
            })
            Component.onCompleted: (vm.stackState as FlashcardsStackState).screenWidth = page.width
        }

        TreatsLessonBursts {
            anchors.fill: stack
        }
        FirstLessonGuide {
            anchors.fill: parent
            model: guideModel
            cardPaddingLeft: stack.anchors.leftMargin
            cardPaddingRight: stack.anchors.rightMargin
            cardPaddingTop: stack.anchors.topMargin
            cardPaddingBottom: stack.anchors.bottomMargin
        }
        // A fresh overlay for every milestone count.
        Repeater {
            model: vm.milestoneShowing ? [vm.milestoneCount] : []
            delegate: LearningSessionMilestoneOverlay {
                required property int modelData
                anchors.centerIn: parent
                count: modelData
                screenWidth: Window.width
            }
        }
    }

    Item {
        id: actionRow
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 8; rightMargin: 8; bottomMargin: Theme.sizes.screenPaddingBottom }
        height: 56
        enabled: !vm.milestoneShowing
        LessonIconButton {
            objectName: "lessonUndoButton"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            icon: "return32"
            enabled: vm.canUndo
            onClicked: {
                vm.undo();
                AppHaptics.selectionClick();
            }
        }
        LessonIconButton {
            objectName: "lessonListenButton"
            anchors.centerIn: parent
            visible: vm.canSpeak
            icon: "playRound40"
            iconSize: 40
            enabled: !vm.blocked
            onClicked: vm.listenAgain()
        }
        // The dictionary details of the top card's term, when it has them.
        LessonIconButton {
            objectName: "lessonDetailsButton"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            icon: "info32"
            enabled: vm.canShowDetails
            onClicked: {
                if (vm.openDetails())
                    AppHaptics.selectionClick();
            }
        }
    }
}
