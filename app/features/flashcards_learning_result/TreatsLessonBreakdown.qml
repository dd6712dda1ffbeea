pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The sheet that explains a lesson's treats: one line per amount (a deduction dimmed with a
// minus sign) and the total.
Column {
    id: breakdown
    objectName: "treatsLessonBreakdown"
    property var lines: []
    property int total: 0
    width: parent ? parent.width : 390
    spacing: 16
    padding: 24

    Text {
        width: breakdown.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: I18n.t("learning_results.treats.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    CustomChip {
        width: breakdown.width - 48
        height: lineColumn.implicitHeight + 16
        Column {
            id: lineColumn
            width: parent.width
            spacing: 8
            Repeater {
                model: breakdown.lines
                delegate: TreatsAmountLine {
                    required property var modelData
                    width: lineColumn.width
                    label: modelData.plural
                           ? I18n.plural(modelData.labelKey, modelData.count, [String(modelData.count)])
                           : I18n.t(modelData.labelKey)
                    amount: modelData.amount
                }
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        ImageAsset {
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            source: Assets.icon("treatStarPlain")
        }
        Text {
            objectName: "treatsBreakdownTotal"
            anchors.verticalCenter: parent.verticalCenter
            text: I18n.plural("shared.treats.amount", breakdown.total, [String(breakdown.total)])
            font: Theme.texts.titleLarge.font
            color: Theme.colors.primary
        }
    }
}
