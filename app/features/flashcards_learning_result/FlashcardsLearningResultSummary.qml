import QtQuick
import Tavirol

// The summary step: the lesson-complete stage with the treats sticker, the title chosen by
// the accuracy, the description chosen by the pace, and the known, new and time chips.
// Empty without a lesson record.
Item {
    id: summary
    objectName: "resultSummary"
    required property FlashcardsLearningResultNotifier notifier
    readonly property bool compact: summary.height < 700
    property real entrance: Motion.reduced ? 1 : 0
    NumberAnimation on entrance { running: !Motion.reduced; from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic }

    Item {
        anchors.fill: parent
        visible: summary.notifier.hasSession

        LessonCompleteStage {
            id: stage
            width: summary.width
            height: summary.width * 364 / 390
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -150 + (1 - summary.entrance) * stage.height
            opacity: summary.entrance

            FlashcardsLearningResultTreats {
                notifier: summary.notifier
                x: stage.width * 0.94 - width
                y: stage.height * 0.15 - height / 2
            }
        }

        Column {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: summary.compact ? 90 : 100
            width: summary.width - 48
            spacing: 4
            Text {
                objectName: "summaryTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t(summary.notifier.titleKey)
                font: Theme.texts.displayLarge.font
                renderType: Theme.texts.displayLarge.renderType
                color: Theme.colors.onSurface
            }
            Text {
                objectName: "summaryDescription"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t(summary.notifier.descriptionKey)
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
            }
            Item { width: 1; height: 12 }
            Row {
                id: chips
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                // the chips shrink together when they do not fit side by side
                scale: Math.min(1, parent.width / Math.max(1, chips.implicitWidth))
                SummaryChip {
                    objectName: "chipKnown"
                    accent: "#66DE5D"
                    label: I18n.t("learning_results.summary.reviewed")
                    value: String(summary.notifier.knownTerms)
                    icon: "flag"
                }
                SummaryChip {
                    objectName: "chipNew"
                    accent: "#5976E8"
                    label: I18n.t("learning_results.summary.new_terms")
                    value: String(summary.notifier.newTerms)
                    icon: "star"
                    delay: 500
                }
                SummaryChip {
                    objectName: "chipDuration"
                    accent: "#D8BF42"
                    label: I18n.t("learning_results.summary.duration")
                    value: I18n.tArgs(summary.notifier.durationKey, summary.notifier.durationArgs)
                    icon: "clock"
                    delay: 1000
                }
            }
        }
    }
}
