pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The learning-goal sheet: a title, a subtitle and the three daily learning times; the
// current goal is filled with the primary colour and checked. A tap saves a new goal and
// closes the sheet; taps while a save runs do nothing.
Column {
    id: sheet
    objectName: "learningGoalSheet"
    // The key of the sheet that shows this content (set by the page stack).
    property int sheetKey: 0
    width: parent ? parent.width : 342
    spacing: 12

    LearningGoalSheetModel {
        id: goal
        onCloseRequested: {
            if (sheet.sheetKey > 0)
                AppNavigation.closeSheet(sheet.sheetKey);
        }
    }

    Text {
        objectName: "learningGoalTitle"
        width: sheet.width
        text: I18n.t("shared.learning_goal.title")
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "learningGoalSubtitle"
        width: sheet.width
        text: I18n.t("shared.learning_goal.subtitle")
        font: Theme.texts.bodyMedium.font
        color: "#6E6A58"
        wrapMode: Text.Wrap
    }
    Repeater {
        model: goal.options
        delegate: Rectangle {
            id: option
            required property var modelData
            required property int index
            readonly property bool selected: modelData.selected
            readonly property color ink: selected ? Theme.colors.onPrimary : Theme.colors.onSurface
            objectName: "learningGoalOption_" + modelData.name
            width: sheet.width
            height: optionRow.implicitHeight + 32
            radius: 16
            color: selected ? Theme.colors.primary : "#F4F0DE"
            Accessible.role: Accessible.Button
            Accessible.name: I18n.t(modelData.titleKey)
            Accessible.checked: selected

            Row {
                id: optionRow
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                GoalIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    kind: option.modelData.icon
                    color: option.selected ? Theme.colors.onPrimary : "#3FA34D"
                }
                Column {
                    width: option.width - 32 - 24 - 12 - (option.selected ? 30 : 0)
                    spacing: 2
                    Text {
                        width: parent.width
                        text: I18n.t(option.modelData.titleKey)
                        font.family: Theme.texts.bodyMedium.font.family
                        font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
                        font.weight: 600
                        color: option.ink
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: parent.width
                        text: I18n.t(option.modelData.subtitleKey)
                        font: Theme.texts.bodyMedium.font
                        color: option.ink
                        opacity: 0.75
                        wrapMode: Text.Wrap
                    }
                }
            }
            Text {
                objectName: "learningGoalCheck"
                visible: option.selected
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2713"
                font.pixelSize: 18
                font.bold: true
                color: Theme.colors.onPrimary
            }
            MouseArea {
                anchors.fill: parent
                onClicked: goal.choose(option.index)
            }
        }
    }
}
