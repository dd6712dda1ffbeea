pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The learning statistics of a term: one dot per answer, the count chips and, for a saved
// term, the memory bar under its own title.
Column {
    id: section
    objectName: "termRepetitionsSection"
    property string history
    property bool hideChips
    property bool hideTitles
    // The memory bar shows only with a model (given by the term grid for a saved term).
    property TermTileProgressModel progress
    property bool showMemoryBar: progress !== null
    spacing: 12

    TermRepetitionsModel {
        id: repetitions
        history: section.history
    }

    Text {
        visible: !section.hideTitles
        text: I18n.t("term_view.sections.learningStatistics.title")
        font: Theme.texts.labelMedium.font
        color: Theme.colors.onSurface
    }

    Flow {
        objectName: "termRepetitionDots"
        visible: section.history.length > 0
        width: section.width
        spacing: 4
        Repeater {
            model: repetitions.dots
            delegate: Item {
                id: dot
                required property var modelData
                width: 12
                height: 12
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: dot.modelData.fill
                }
                TintedIcon {
                    visible: dot.modelData.check
                    anchors.fill: parent
                    source: Assets.icon("check16")
                    color: "#336F2F"
                }
            }
        }
    }

    Flow {
        objectName: "termRepetitionChips"
        visible: !section.hideChips && repetitions.chips.length > 0
        width: section.width
        spacing: 8
        Repeater {
            model: repetitions.chips
            delegate: Rectangle {
                id: chip
                required property var modelData
                objectName: "termRepetitionChip"
                property string text: chip.modelData.text
                radius: 8
                color: chip.modelData.fillColor
                width: chipText.implicitWidth + 16
                height: chipText.implicitHeight + 8
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.text
                    font: Theme.texts.bodySmall.font
                    color: chip.modelData.textColor
                }
            }
        }
    }

    Text {
        visible: section.showMemoryBar && !section.hideTitles
        text: I18n.t("term_view.sections.spacedRepetition.title")
        font: Theme.texts.labelMedium.font
        color: Theme.colors.onSurface
    }

    // Built only while shown, so a section without a bar holds no hidden bar. Loaded by its
    // file: an inline component would be bound to this file's context, which the loader of a
    // sheet page does not share.
    Loader {
        id: barLoader
        objectName: "termRepetitionsMemoryBar"
        active: section.showMemoryBar
        visible: active
        width: section.width
        source: Qt.resolvedUrl("TermTileProgress.qml")
        Binding {
            target: barLoader.item
            property: "model"
            value: section.progress
            when: barLoader.item !== null && section.progress !== null
        }
    }
}
