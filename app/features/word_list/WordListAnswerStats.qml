pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// A term's right, almost and wrong answers and its success rate as chips; the chip that the
// sort order cares about comes first and is emphasised.
Flow {
    id: stats
    objectName: "wordListAnswerStats"
    property string history
    // Which chip leads and is emphasised ("none", "mistakes", "successRate", ...); not named
    // "focus", which every Item already has.
    property string emphasis: "none"
    property bool showSuccessRate
    property bool showNotPractised
    spacing: 6

    WordListAnswerStatsModel {
        id: statsModel
        history: stats.history
        focus: stats.emphasis
        showSuccessRate: stats.showSuccessRate
        showNotPractised: stats.showNotPractised
    }

    Repeater {
        model: statsModel.chips
        delegate: Rectangle {
            id: chip
            required property var modelData
            objectName: "answerChip_" + chip.modelData.kind
            readonly property string text: chip.modelData.text
            readonly property bool emphasised: chip.modelData.emphasised
            readonly property color ink: chip.modelData.themed ? (chip.modelData.kind === "notPractised" ? Theme.colors.onSurfaceVariant : Theme.colors.onSurface) : chip.modelData.textColor
            radius: 8
            color: chip.modelData.themed ? Theme.colors.tertiary : chip.modelData.fillColor
            border.width: chip.emphasised ? 1 : 0
            border.color: chip.ink
            width: row.implicitWidth + 12
            height: row.implicitHeight + 6
            Accessible.name: chip.modelData.accessibleText.length > 0 ? chip.modelData.accessibleText : chip.text

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 4
                TintedIcon {
                    visible: chip.modelData.icon === "check16" || chip.modelData.icon === "cross24"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    source: visible ? Assets.icon(chip.modelData.icon) : ""
                    color: chip.ink
                }
                Row {
                    visible: chip.modelData.icon === "dots"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Repeater {
                        model: 3
                        delegate: Rectangle {
                            width: 3
                            height: 3
                            radius: 1.5
                            color: chip.ink
                        }
                    }
                }
                Text {
                    text: chip.text
                    font.family: Theme.texts.bodySmall.font.family
                    font.pixelSize: Theme.texts.bodySmall.font.pixelSize
                    font.weight: chip.emphasised ? Font.Bold : Font.DemiBold
                    color: chip.ink
                    elide: Text.ElideRight
                }
            }
        }
    }
}
