pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The toughest terms as chips with their misses, and a button to practise those a lesson
// can take now. A tap elsewhere opens the word list sorted by mistakes.
StatsCard {
    id: card
    objectName: "stats-toughest"
    property HomeStatisticsModel model
    radius: 22

    MouseArea {
        objectName: "statsToughestOpen"
        width: body.width
        height: body.height
        onClicked: card.model.openWordsByToughness()
    }

    Column {
        id: body
        width: card.width - 2 * card.padding
        spacing: 14

        Item {
            width: body.width
            height: head.implicitHeight
            Column {
                id: head
                width: body.width - 24
                spacing: 2
                StatsCardTitle {
                    width: head.width
                    text: I18n.t("home_page.stats.toughest_title")
                }
                StatsCaption {
                    width: head.width
                    text: I18n.t("home_page.stats.toughest_caption")
                }
            }
            StatsChevron {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Flow {
            width: body.width
            spacing: 8
            Repeater {
                model: card.model ? card.model.toughest : []
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    required property int index
                    objectName: "statsToughChip_" + chip.index
                    width: Math.min(chipRow.implicitWidth + 24, body.width)
                    height: 36
                    radius: 12
                    color: "#F4F0DE"
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        Text {
                            objectName: "statsToughChipText"
                            width: Math.min(implicitWidth, body.width - 24 - misses.implicitWidth)
                            text: chip.modelData.text
                            font: Theme.texts.bodyMedium.font
                            color: Theme.colors.onSurface
                            elide: Text.ElideRight
                        }
                        Text {
                            id: misses
                            text: " \u00d7" + chip.modelData.misses
                            font.family: Theme.texts.bodyMedium.font.family
                            font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
                            font.weight: Font.Bold
                            color: "#E9604A"
                        }
                    }
                }
            }
        }

        Rectangle {
            id: practice
            objectName: "statsPracticeButton"
            visible: card.model && card.model.showPractice
            readonly property bool usable: card.model && !card.model.toughestBusy
            width: body.width
            height: 48
            radius: 24
            color: Theme.colors.primary
            opacity: practice.usable ? 1 : 0.6
            Accessible.role: Accessible.Button
            Accessible.name: practiceLabel.text
            Text {
                id: practiceLabel
                objectName: "statsPracticeText"
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: card.model ? card.model.practiceText : ""
                font.family: Theme.texts.bodyMedium.font.family
                font.pixelSize: Theme.texts.labelLarge.font.pixelSize
                font.weight: Font.DemiBold
                color: Theme.colors.onPrimary
            }
            MouseArea {
                anchors.fill: parent
                enabled: practice.usable
                onClicked: card.model.practiseToughest()
            }
        }
    }
}
