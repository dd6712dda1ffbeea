import QtQuick
import Tavirol

// The row under the steps: the share button on the summary (for a lesson with answered
// terms) and the Next button, 64 high.
PageBottomActions {
    id: actions
    required property FlashcardsLearningResultNotifier notifier
    bottomInset: 48

    Row {
        width: actions.width
        spacing: 12
        ShareLessonButton {
            id: share
            objectName: "shareLessonButton"
            visible: actions.notifier.showShare
            notifier: actions.notifier
        }
        AppButton {
            objectName: "resultNextButton"
            presets: ["filledPrimary", "minimumSize:64", "maximumSize:64"]
            width: share.visible ? actions.width - share.width - 12 : actions.width
            height: 64
            text: actions.notifier.capitalize(I18n.t("common.actions.next"))
            enabled: !actions.notifier.busy
            onClicked: actions.notifier.nextStep()
        }
    }
}
