pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The ladders as rows of level tags: which levels are reached, which is next and how far,
// and which shop items a level unlocks.
Column {
    id: tab
    objectName: "treatsAchievementsTab"
    property var ladders: []
    spacing: 10

    TreatsSectionHeader {
        width: tab.width
        title: I18n.t("treats_screen.levels.title")
        note: I18n.t("treats_screen.levels.note")
    }
    Repeater {
        model: tab.ladders
        delegate: TreatsCard {
            id: card
            required property var modelData
            objectName: "treatsLadder_" + modelData.rule
            width: tab.width
            Column {
                width: parent.width
                spacing: 10
                Row {
                    spacing: 12
                    TreatsLevelBadge {
                        width: 36
                        height: 36 * 46 / 40
                        rule: card.modelData.rule
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: card.modelData.name
                            font: Theme.texts.titleMedium.font
                            color: Theme.colors.onSurface
                        }
                        Text {
                            text: card.modelData.levelOf
                            font: Theme.texts.bodySmall.font
                            color: Theme.colors.onSurfaceVariant
                        }
                    }
                }
                TreatsTintedBox {
                    width: parent.width
                    ladderColor: card.modelData.color
                    text: card.modelData.nextToGo
                    amount: card.modelData.nextAmount
                }
                Grid {
                    id: tags
                    columns: 5
                    rowSpacing: 10
                    width: parent.width
                    Repeater {
                        model: card.modelData.tags
                        delegate: Item {
                            id: cell
                            required property var modelData
                            width: tags.width / 5
                            height: levelTag.implicitHeight
                            TreatsLevelTagView {
                                id: levelTag
                                anchors.horizontalCenter: parent.horizontalCenter
                                tagData: cell.modelData
                                ladderColor: card.modelData.color
                            }
                        }
                    }
                }
                Text {
                    visible: card.modelData.prizeLine !== ""
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: card.modelData.prizeLine
                    font: Theme.texts.bodySmall.font
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
    TreatsCard {
        width: tab.width
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: I18n.t("treats_screen.levels.more_soon")
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
        }
    }
}
