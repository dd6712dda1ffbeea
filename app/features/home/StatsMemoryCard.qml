import QtQuick
import Tavirol

// How the deck stands: the total, a bar split into learned, learning and new, a legend, and
// a review button when terms are due. A tap elsewhere opens the word list sorted by success.
StatsCard {
    id: card
    objectName: "stats-memory"
    property HomeStatisticsModel model
    readonly property int total: card.model ? card.model.total : 0
    radius: 22

    StatsGrowth { id: growth }

    MouseArea {
        objectName: "statsMemoryOpen"
        width: body.width
        height: body.height
        onClicked: card.model.openWordsByMemory()
    }

    Column {
        id: body
        width: card.width - 2 * card.padding
        spacing: 14

        Item {
            width: body.width
            height: memoryTitle.height
            StatsCardTitle {
                id: memoryTitle
                text: I18n.t("home_page.stats.memory_title")
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                CountUpText {
                    objectName: "statsMemoryTotal"
                    anchors.verticalCenter: parent.verticalCenter
                    value: card.total
                    font.family: Theme.texts.titleMedium.font.family
                    font.pixelSize: Theme.texts.titleMedium.font.pixelSize
                    font.weight: Font.Bold
                }
                StatsChevron { anchors.verticalCenter: parent.verticalCenter }
            }
        }

        Rectangle {
            id: bar
            width: body.width
            height: 16
            radius: 8
            color: "#F1ECD6"
            // The filled part, rounded like the track; hard colour stops split it into the
            // learned, learning and new segments.
            Rectangle {
                id: filled
                readonly property real learnedEnd: card.total > 0 && card.model ? card.model.learned / card.total : 0
                readonly property real learningEnd: card.total > 0 && card.model ? (card.model.learned + card.model.learning) / card.total : 0
                width: bar.width * growth.value
                height: bar.height
                radius: 8
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#3FA34D" }
                    GradientStop { position: Math.max(0, filled.learnedEnd - 0.0001); color: "#3FA34D" }
                    GradientStop { position: filled.learnedEnd; color: "#F5C842" }
                    GradientStop { position: Math.max(filled.learnedEnd, filled.learningEnd - 0.0001); color: "#F5C842" }
                    GradientStop { position: filled.learningEnd; color: Theme.colors.primary }
                    GradientStop { position: 1; color: Theme.colors.primary }
                }
                Row {
                    id: segments
                    readonly property real unit: card.total > 0 ? filled.width / card.total : 0
                    Item {
                        objectName: "stats-memory-learned"
                        visible: card.model && card.model.learned > 0
                        width: card.model ? card.model.learned * segments.unit : 0
                        height: bar.height
                    }
                    Item {
                        objectName: "stats-memory-learning"
                        visible: card.model && card.model.learning > 0
                        width: card.model ? card.model.learning * segments.unit : 0
                        height: bar.height
                    }
                    Item {
                        objectName: "stats-memory-new"
                        visible: card.model && card.model.fresh > 0
                        width: card.model ? card.model.fresh * segments.unit : 0
                        height: bar.height
                    }
                }
            }
        }

        Flow {
            width: body.width
            spacing: 14
            StatsMemoryLegend {
                objectName: "statsLegendLearned"
                dotColor: "#3FA34D"
                label: I18n.t("home_page.stats.memory_learned")
                count: card.model ? card.model.learned : 0
            }
            StatsMemoryLegend {
                objectName: "statsLegendLearning"
                dotColor: "#D8A600"
                label: I18n.t("home_page.stats.memory_learning")
                count: card.model ? card.model.learning : 0
            }
            StatsMemoryLegend {
                objectName: "statsLegendNew"
                dotColor: Theme.colors.primary
                label: I18n.t("home_page.stats.memory_new")
                count: card.model ? card.model.fresh : 0
            }
        }

        Rectangle {
            id: review
            objectName: "statsReviewButton"
            visible: card.model && card.model.due > 0
            readonly property bool usable: card.model && !card.model.memoryBusy
            width: body.width
            height: 48
            radius: 16
            color: "#E3ECFD"
            opacity: review.usable ? 1 : 0.6
            Accessible.role: Accessible.Button
            Accessible.name: dueLabel.text

            Text {
                id: dueLabel
                objectName: "statsDueText"
                x: 16
                width: review.width - 32 - reviewLabel.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.model ? card.model.dueText : ""
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                id: reviewLabel
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("home_page.stats.review")
                font.family: Theme.texts.bodyMedium.font.family
                font.pixelSize: Theme.texts.labelLarge.font.pixelSize
                font.weight: Font.DemiBold
                color: Theme.colors.primary
            }
            MouseArea {
                anchors.fill: parent
                enabled: review.usable
                onClicked: card.model.reviewDue()
            }
        }
    }
}
