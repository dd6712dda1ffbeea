pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// How treats are earned: what every lesson pays and how much of today's allowance is used,
// then each ladder explained with its next level.
Column {
    id: tab
    objectName: "treatsEarnTab"
    property var earn: ({})
    property var ladders: []
    spacing: 10

    TreatsCard {
        width: tab.width
        Column {
            width: parent.width
            spacing: 10
            TreatsSectionHeader {
                width: parent.width
                titleSize: 20
                title: I18n.t("treats_screen.earn.every_lesson")
                note: tab.earn.today || ""
            }
            Rectangle {
                objectName: "treatsEarnBar"
                width: parent.width
                height: 8
                radius: 4
                color: Theme.colors.tertiary
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, tab.earn.fraction || 0))
                    height: parent.height
                    radius: 4
                    color: Theme.colors.primary
                }
            }
            Repeater {
                model: tab.earn.lines || []
                delegate: Text {
                    required property var modelData
                    width: parent ? parent.width : 300
                    wrapMode: Text.WordWrap
                    textFormat: Text.StyledText
                    text: "<b><font color='" + Theme.colors.primary + "'>" + modelData.amount + "</font></b>" + modelData.label
                    font: Theme.texts.bodyMedium.font
                    color: Theme.colors.onSurface
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: tab.earn.capNote || ""
                font: Theme.texts.bodySmall.font
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    TreatsSectionHeader {
        width: tab.width
        title: I18n.t("treats_screen.earn.levels_title")
        note: I18n.t("treats_screen.earn.levels_note")
    }
    Repeater {
        model: tab.ladders
        delegate: TreatsCard {
            id: card
            required property var modelData
            width: tab.width
            Column {
                width: parent.width
                spacing: 10
                Item {
                    width: parent.width
                    height: 37
                    TreatsLevelBadge {
                        id: badge
                        width: 32
                        height: 32 * 46 / 40
                        rule: card.modelData.rule
                    }
                    Text {
                        anchors { left: badge.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        text: card.modelData.name
                        font: Theme.texts.titleMedium.font
                        color: Theme.colors.onSurface
                    }
                    Text {
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        text: card.modelData.now
                        font: Theme.texts.bodySmall.font
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: card.modelData.explain
                    font: Theme.texts.bodyMedium.font
                    color: Theme.colors.onSurface
                }
                TreatsTintedBox {
                    width: parent.width
                    ladderColor: card.modelData.color
                    text: card.modelData.nextLevel
                    amount: card.modelData.nextAmount
                }
            }
        }
    }
}
