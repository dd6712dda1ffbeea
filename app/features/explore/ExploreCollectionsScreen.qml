pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The catalogue tab: the word of the day, the vocabulary builder, then one row of
// collections per category of the current pair's catalogue.
Item {
    id: screen
    objectName: "exploreCollectionsScreen"

    ExploreCollectionsViewModel { id: catalogue }

    Flickable {
        id: scroll
        objectName: "exploreCollectionsScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            y: 24
            width: scroll.width
            spacing: 32

            DailyWord {
                id: dailyWord
                x: 32
                width: column.width - 64
            }

            Column {
                id: collectionsColumn
                width: column.width
                spacing: 16

                AppButton {
                    objectName: "exploreVocabBuilderButton"
                    x: 32
                    width: parent.width - 64
                    presets: ["filledTertiary", "minimumSize:64"]
                    text: I18n.t("explore.collections.vocabBuilder")
                    onClicked: catalogue.openVocabularyBuilder()
                }

                Repeater {
                    model: catalogue.rows
                    delegate: ExploreCollectionRow {
                        required property var modelData
                        rowData: modelData
                        model: catalogue
                    }
                }

                AppEmptyState {
                    objectName: "exploreNoCollections"
                    visible: catalogue.showEmpty
                    width: parent.width
                    showRefreshButton: false
                    title: I18n.t("explore.collections.screen.noCollections.title")
                    subtitle: I18n.tArgs("explore.collections.screen.noCollections.subtitle", [catalogue.languageName])
                }
            }
            Item { width: 1; height: 1 }
        }

        TooltipWidget {
            objectName: "exploreWordOfTheDayTip"
            parent: scroll.contentItem
            z: 2
            code: "wordOfTheDay"
            shown: dailyWord.visible && dailyWord.height > 0
            anchorItem: dailyWord
            outerInset: 32
            text: I18n.t("feature_reveal.tooltip.wordOfTheDay")
        }
        TooltipWidget {
            objectName: "exploreGroupsTip"
            parent: scroll.contentItem
            z: 2
            code: "exploreGroups"
            anchorItem: collectionsColumn
            direction: "above"
            offset: Qt.point(0, 20)
            outerInset: 32
            text: I18n.t("feature_reveal.tooltip.exploreGroups")
        }
    }
}
