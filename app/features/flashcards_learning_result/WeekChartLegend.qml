import QtQuick
import QtQuick.Shapes
import Tavirol

// The legend over the bars: new, reviewed, and the goal (a button that opens the
// learning-goal sheet).
Flow {
    id: legend
    required property WeekProgressStepModel week
    spacing: 14

    Row {
        visible: legend.week.hasNewWords
        spacing: 6
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 10; height: 10; radius: 3; color: Theme.colors.primary }
        Text { text: I18n.t("learning_results.week_progress.legend_new"); font: Theme.texts.bodySmall.font; color: "#8C8670" }
    }
    Row {
        visible: legend.week.hasReviewedWords
        spacing: 6
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 10; height: 10; radius: 3; color: "#7ED37E" }
        Text { text: I18n.t("learning_results.week_progress.legend_reviewed"); font: Theme.texts.bodySmall.font; color: "#8C8670" }
    }
    Row {
        objectName: "week-progress-goal"
        visible: legend.week.hasGoal
        spacing: 6
        Shape {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 2
            ShapePath {
                strokeColor: "#FF8A2A"
                strokeWidth: 2
                strokeStyle: ShapePath.DashLine
                dashPattern: [2.5, 1.5]
                startX: 0; startY: 1
                PathLine { x: 16; y: 1 }
            }
        }
        Text {
            text: I18n.plural("learning_results.week_progress.legend_goal", legend.week.goal, [String(legend.week.goal)])
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: Theme.texts.bodySmall.font.pixelSize
            font.weight: Font.DemiBold
            color: "#FF8A2A"
        }
        TintedIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            source: Assets.icon("edit16")
            color: "#FF8A2A"
        }
        TapHandler { onTapped: legend.week.editGoal() }
    }
}
