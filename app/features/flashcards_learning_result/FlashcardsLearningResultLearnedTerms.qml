pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The learned-terms step: the terms the lesson showed as well known, each selectable, and
// one button that marks the selection as learned (or skips) and moves on.
Item {
    id: step
    objectName: "resultLearnedTerms"
    required property FlashcardsLearningResultNotifier notifier
    readonly property bool compact: step.height < 700
    readonly property bool anySelected: step.notifier.selectedCount > 0

    Flickable {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: button.top; bottomMargin: step.compact ? 12 : 16 }
        contentHeight: column.implicitHeight + Theme.sizes.screenPaddingTop + 116
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 32
            y: Theme.sizes.screenPaddingTop + 16
            width: step.width - 64
            spacing: 8

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("learning_results.learned_terms.title")
                font: Theme.texts.displayLarge.font
                renderType: Theme.texts.displayLarge.renderType
                color: Theme.colors.onSurface
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                text: step.notifier.inlineFormatted(I18n.t("learning_results.learned_terms.subtitle"), Theme.colors.primary)
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
            Row {
                visible: step.notifier.learnedTerms.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                AppButton {
                    objectName: "learnedSelectAll"
                    presets: ["filledTertiary", "minimumSize:36"]
                    text: I18n.t("learning_results.learned_terms.select_all")
                    enabled: !step.notifier.allSelected
                    onClicked: step.notifier.selectAllLearned()
                }
                AppButton {
                    objectName: "learnedClear"
                    presets: ["filledTertiary", "minimumSize:36"]
                    text: I18n.t("learning_results.learned_terms.clear")
                    enabled: step.anySelected
                    onClicked: step.notifier.clearLearnedSelection()
                }
            }
            Item { width: 1; height: 4 }
            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: step.notifier.learnedTerms
                    delegate: Rectangle {
                        id: row
                        objectName: "learnedTermRow"
                        required property var modelData
                        required property int index
                        width: column.width
                        height: Math.max(texts.implicitHeight, 32) + 32
                        radius: 16
                        color: "white"
                        SoftShadow { anchors.fill: parent; z: -1; radius: 16 }
                        Column {
                            id: texts
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: row.width - 32 - 48
                            spacing: 2
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: row.modelData.text
                                font.family: Theme.texts.bodyMedium.font.family
                                font.pixelSize: Theme.texts.bodyMedium.font.pixelSize
                                font.weight: Font.Medium
                                color: Theme.colors.onSurface
                            }
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: row.modelData.translation
                                font: Theme.texts.bodySmall.font
                                color: Theme.colors.onSurfaceVariant
                            }
                            Item { width: 1; height: 6 }
                            TermRepetitionsSection {
                                width: parent.width
                                history: row.modelData.history
                                hideChips: true
                                hideTitles: true
                            }
                        }
                        Rectangle {
                            objectName: "learnedCheck"
                            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                            width: 32
                            height: 32
                            radius: 16
                            color: row.modelData.selected ? Theme.colors.primary : "transparent"
                            border.color: Theme.colors.outline
                            border.width: row.modelData.selected ? 0 : 1.5
                            TintedIcon {
                                visible: row.modelData.selected
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                source: Assets.icon("check16")
                                color: Theme.colors.onPrimary
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: step.notifier.toggleLearned(row.index)
                        }
                    }
                }
            }
        }
    }

    AppButton {
        id: button
        objectName: "learnedMainButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 32; rightMargin: 32; bottomMargin: step.compact ? 24 : 40 }
        height: 64
        presets: step.anySelected ? ["filledPrimary", "minimumSize:64"] : ["filledTertiary", "minimumSize:64"]
        text: step.anySelected
              ? I18n.plural("learning_results.learned_terms.mark_as_learned", step.notifier.selectedCount, [String(step.notifier.selectedCount)])
              : I18n.t("learning_results.learned_terms.skip_for_now")
        enabled: !step.notifier.marking && !step.notifier.busy
        onClicked: step.notifier.markSelectedAndContinue()
    }
}
