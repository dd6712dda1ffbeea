import QtQuick
import Tavirol

// The streak step: the paw stage with this week and today's stamp, and a chip with the
// motivation against the best earlier streak (a cup for a new record). ResultStreakModel
// decides the texts and plays the streak sound after the day's first lesson.
Item {
    id: step
    objectName: "resultStreak"
    required property FlashcardsLearningResultNotifier notifier
    readonly property bool compact: step.height < 700

    ResultStreakModel { id: streak }

    Column {
        x: 24
        y: Theme.sizes.screenPaddingTop + 16
        width: step.width - 48
        spacing: 16

        StreakPawStage {
            anchors.horizontalCenter: parent.horizontalCenter
            height: Math.min(step.compact ? 330 : 430, width * 556 / 390)
            width: parent.width
            streak: streak.current
            label: I18n.plural("share_results.this_streak_result.description", 1, [])
            previousStreak: streak.previousStreak
            firstDayOfWeekGiven: true
            stampToday: false
            studiedDays: streak.studiedDays
            frozenDays: streak.frozenDays
        }
        CustomChip {
            objectName: "streakMotivation"
            width: parent.width
            height: chipRow.implicitHeight + 16
            Row {
                id: chipRow
                width: parent.width
                spacing: 8
                ImageAsset {
                    id: cup
                    visible: streak.newRecord
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    source: Assets.icon("cup24")
                }
                Column {
                    width: parent.width - (cup.visible ? cup.width + 8 : 0)
                    Text {
                        objectName: "streakMotivationText"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: I18n.plural(streak.motivationKey, streak.previousBest, streak.motivationArgs)
                        font: Theme.texts.titleMedium.font
                        color: Theme.colors.onSurface
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: I18n.t(streak.descriptionKey)
                        font: Theme.texts.bodyMedium.font
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
        }
    }
}
