import QtQuick
import Tavirol

// The lesson result flow: the view of the current step (scaled in when the step changes),
// the Next row under every step but the learned terms, and the confetti over everything.
// FlashcardsLearningResultNotifier decides every step and text.
Rectangle {
    id: screen
    objectName: "flashcardsLearningResultsScreen"
    color: Theme.pageBackground
    readonly property FlashcardsLearningResultNotifier notifier: vm
    readonly property var views: ({
        "summary": "FlashcardsLearningResultSummary.qml",
        "weekStats": "FlashcardsLearningResultWeekStats.qml",
        "missedTerms": "FlashcardsLearningResultMissedTerms.qml",
        "learnedTerms": "FlashcardsLearningResultLearnedTerms.qml",
        "streak": "FlashcardsLearningResultStreak.qml",
        "turnOnNotifications": "FlashcardsLearningResultReminders.qml"
    })

    FlashcardsLearningResultNotifier {
        id: vm
        // After the handler that moved the flow has returned: the old view goes with the swap.
        onStepChanged: swap.restart()
    }
    Timer {
        id: swap
        interval: 0
        onTriggered: screen.showStep()
    }

    function showStep() {
        const file = screen.views[vm.step];
        if (file === undefined) return;
        stepView.setSource(Qt.resolvedUrl(file), { "notifier": vm });
        stepView.scale = Motion.reduced ? 1 : 0;
        if (!Motion.reduced) scaleIn.restart();
    }

    Component.onCompleted: {
        vm.playSuccessSound();
        screen.showStep();
    }

    Loader {
        id: stepView
        objectName: "resultStepView"
        anchors.fill: parent
        transformOrigin: Item.Center
        NumberAnimation on scale { id: scaleIn; running: false; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
    }

    FlashcardsLearningResultActions {
        objectName: "resultActions"
        visible: vm.step !== "learnedTerms"
        notifier: vm
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32; rightMargin: 32 }
    }

    FlashcardsLearningResultsConfetti {
        anchors.fill: parent
    }
}
