pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The missed-terms step: a card per term the lesson never got right, with its details, a
// button into its term sheet and its whole answer history.
Flickable {
    id: step
    objectName: "resultMissedTerms"
    required property FlashcardsLearningResultNotifier notifier
    contentHeight: column.implicitHeight + Theme.sizes.screenPaddingTop + 100 + Theme.sizes.screenPaddingBottom
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        x: 32
        y: Theme.sizes.screenPaddingTop + 16
        width: step.width - 64
        spacing: 24

        Column {
            width: parent.width
            spacing: 8
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("learning_results.missed_terms.title")
                font: Theme.texts.displayLarge.font
                renderType: Theme.texts.displayLarge.renderType
                color: Theme.colors.onSurface
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("learning_results.missed_terms.subtitle")
                font: Theme.texts.bodyMedium.font
                color: Theme.colors.onSurface
            }
        }
        Column {
            width: parent.width
            spacing: 16
            Repeater {
                model: step.notifier.missedTerms
                delegate: Rectangle {
                    id: card
                    objectName: "missedTermCard"
                    required property var modelData
                    required property int index
                    width: column.width
                    height: cardColumn.implicitHeight + 40
                    radius: 16
                    color: "transparent"
                    border.color: Theme.colors.outline
                    border.width: 1
                    Column {
                        id: cardColumn
                        x: 20
                        y: 20
                        width: card.width - 40
                        spacing: 24
                        TermViewGrid {
                            width: parent.width
                            model: card.modelData.grid as TermViewGridModel
                            Rectangle {
                                objectName: "missedTermOpen"
                                width: 40
                                height: 40
                                radius: 20
                                color: Theme.colors.secondaryContainer
                                TintedIcon {
                                    anchors.centerIn: parent
                                    width: 18
                                    height: 18
                                    source: Assets.icon("expand24")
                                    color: Theme.colors.onSecondaryContainer
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: step.notifier.openMissedTerm(card.index)
                                }
                            }
                        }
                        TermRepetitionsSection {
                            width: parent.width
                            history: card.modelData.history
                            hideChips: true
                            hideTitles: true
                        }
                    }
                }
            }
        }
    }
}
