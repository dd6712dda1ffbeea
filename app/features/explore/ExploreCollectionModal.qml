pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Tavirol

// The sheet of one collection: the picture with the word counter, the title and description,
// the select-all and builder buttons, every word as it loads, and the footer that adds the
// selection.
Item {
    id: sheet
    objectName: "exploreCollectionModal"
    property int sheetKey: 0
    property ExploreCollectionViewModel model
    width: parent ? parent.width : 390
    height: parent ? parent.height : 760
    // The sheet stands at 0.9 of the window, all of it this content's, with its own handle.
    implicitHeight: (sheet.Window.height > 0 ? sheet.Window.height : 844) * 0.9
    // the words scroll in the sheet's own scroll view: the sheet is dragged by its top edge
    readonly property bool scrollsItself: true
    readonly property real pictureHeight: sheet.height / 4

    ExploreCollectionPicture {
        width: sheet.width
        height: sheet.pictureHeight
        imageKey: sheet.model ? sheet.model.collectionId : ""
        thumbnailUrl: sheet.model ? sheet.model.thumbnailUrl : ""
        imageUrl: sheet.model ? sheet.model.imageUrl : ""
    }
    ExploreTermsCounterChip {
        x: 26
        y: 26
        spacingUnit: 6
        radius: 16
        count: sheet.model ? sheet.model.totalItems : 0
    }

    Flickable {
        id: scroll
        objectName: "exploreCollectionScroll"
        anchors.fill: parent
        anchors.bottomMargin: footer.visible ? footer.height : 0
        contentWidth: width
        contentHeight: content.y + content.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            y: sheet.pictureHeight - 32
            width: scroll.width
            spacing: 0

            Rectangle {
                width: parent.width
                height: 32
                radius: 32
                color: Theme.colors.surface
                Rectangle { y: 16; width: parent.width; height: 16; color: Theme.colors.surface }
            }
            Rectangle {
                width: parent.width
                height: body.implicitHeight + 64
                color: Theme.colors.surface
                Column {
                    id: body
                    x: 16
                    width: parent.width - 32
                    spacing: 16
                    Text {
                        objectName: "exploreCollectionTitle"
                        width: parent.width
                        text: sheet.model ? sheet.model.title : ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        font: Theme.texts.displayLarge.font
                        renderType: Theme.texts.displayLarge.renderType
                        color: Theme.colors.onSurface
                    }
                    Text {
                        width: parent.width
                        text: sheet.model ? sheet.model.description : ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        font: Theme.texts.bodyMedium.font
                        color: Theme.colors.onSurface
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 16
                        height: 40
                        // While the remaining pages load: disabled, a small ring before its text.
                        AppButton {
                            id: selectAll
                            objectName: "exploreCollectionSelectAll"
                            visible: sheet.model && sheet.model.selectAllShown
                            enabled: sheet.model && sheet.model.selectAllEnabled
                            kind: "outlined"
                            presets: ["small"]
                            text: sheet.model && sheet.model.selectAllEnabled ? I18n.t("explore.collection.selectAll")
                                                                              : I18n.t("explore.collection.loadingAllTerms")
                            leadingRing: !enabled
                            busySize: 14
                            onClicked: sheet.model.selectAllUnselectedWords()
                        }
                        AppButton {
                            objectName: "exploreCollectionVocabBuilder"
                            kind: "outlined"
                            presets: ["small"]
                            text: I18n.t("explore.collections.vocabBuilder")
                            onClicked: sheet.model.openVocabularyBuilder()
                        }
                        // The word cards' display settings, as for words to add; the tiles
                        // follow the choices made there.
                        Item {
                            objectName: "exploreCollectionSettings"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            Accessible.role: Accessible.Button
                            Accessible.name: I18n.t("word_list_page.settings.title")
                            ToolTip.visible: settingsArea.containsMouse && !settingsArea.used
                            ToolTip.text: I18n.t("word_list_page.settings.title")
                            ToolTip.delay: 500
                            Rectangle {
                                anchors.fill: parent
                                radius: 20
                                color: Theme.withOpacity(Theme.colors.onSurface, settingsArea.pressed ? 0.12 : 0)
                            }
                            TintedIcon {
                                anchors.centerIn: parent
                                width: 24
                                height: 24
                                source: Assets.icon("settings24")
                                color: Theme.colors.outline
                            }
                            MouseArea {
                                id: settingsArea
                                // the tip stays away once the settings opened, until the pointer leaves
                                property bool used: false
                                anchors.fill: parent
                                hoverEnabled: true
                                onExited: used = false
                                onClicked: {
                                    used = true
                                    AppNavigation.openSheet(Qt.resolvedUrl("../word_list/WordListSettingsSheet.qml"),
                                                            {isForWordsToAdd: true}, "wordListSettings", "dynamic",
                                                            {padding: 32, bottomPadding: 40})
                                }
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.withOpacity(Theme.colors.onSurface, 0.1) }

                    Column {
                        objectName: "exploreCollectionSkeletons"
                        visible: sheet.model && sheet.model.isLoading
                        width: parent.width
                        spacing: 12
                        Repeater {
                            model: 3
                            ContainerSkeleton { width: body.width; height: 92; cornerRadius: 16; kind: "background" }
                        }
                    }
                    AppEmptyState {
                        objectName: "exploreCollectionEmpty"
                        visible: sheet.model && !sheet.model.isLoading && (sheet.model.loadFailed || sheet.model.wordCount === 0)
                        width: parent.width
                        title: sheet.model && sheet.model.loadFailed ? I18n.t("explore.collections.noCollectionsFound.title")
                                                                     : I18n.t("explore.collections.noCollectionsAvailable.title")
                        subtitle: sheet.model && sheet.model.loadFailed ? I18n.t("explore.collections.noCollectionsFound.subtitle")
                                                                        : I18n.t("explore.collections.noCollectionsAvailable.subtitle")
                        ownRefresh: true
                        onRefreshRequested: sheet.model.refresh()
                    }
                    Column {
                        objectName: "exploreCollectionWords"
                        visible: sheet.model && !sheet.model.isLoading && !sheet.model.loadFailed
                        width: parent.width
                        spacing: 12
                        Repeater {
                            model: sheet.model ? sheet.model.words : null
                            delegate: ExploreWordTile {
                                required property int index
                                required property var model
                                objectName: "collection_word_" + index
                                content: model.content
                                pickState: model.pickState
                                audioText: model.audioText
                                learningLocale: sheet.model ? sheet.model.learningLocale : ""
                                width: body.width
                                onToggled: sheet.model.toggleWord(index)
                                onOpened: sheet.model.openWord(index)
                            }
                        }
                        Repeater {
                            model: sheet.model && sheet.model.isLoadingMore ? 3 : 0
                            ContainerSkeleton { width: body.width; height: 92; cornerRadius: 16; kind: "background" }
                        }
                        Column {
                            objectName: "exploreCollectionLoadMoreError"
                            visible: sheet.model && sheet.model.loadMoreFailed
                            width: parent.width
                            spacing: 8
                            Text {
                                width: parent.width
                                text: I18n.t("errors.something_went_wrong")
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                                font: Theme.texts.bodyMedium.font
                                color: Theme.colors.onSurface
                            }
                            AppButton {
                                objectName: "exploreCollectionRetry"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: I18n.t("common.actions.next")
                                onClicked: sheet.model.retryNextPage()
                            }
                        }
                    }
                    AiDisclaimer { width: parent.width }
                }
            }
        }
    }

    // the drag handle
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 40
        height: 4
        radius: 4
        color: Theme.withOpacity(Theme.colors.onSurface, 0.1)
    }

    FooterButton {
        id: footer
        objectName: "exploreCollectionFooter"
        visible: sheet.model && sheet.model.footerShown
        // while the words are saved a ring inside the button, then a check and "done"
        label: !sheet.model || sheet.model.submitState !== "idle" ? ""
               : I18n.plural("explore_pages.collection.actions.addSelected", sheet.model.selectedCount, [String(sheet.model.selectedCount)])
        onClicked: sheet.model.addSelected()
        // in the button's label row (48 high, the label standing on its bottom edge)
        ProgressRing {
            objectName: "exploreCollectionSaving"
            x: (parent.width - width) / 2
            y: 26
            size: 20
            strokeWidth: 2
            visible: !!sheet.model && sheet.model.submitState === "loading"
            color: Theme.colors.onPrimary
        }
        Row {
            objectName: "exploreCollectionDone"
            x: (parent.width - width) / 2
            y: 24
            height: 24
            spacing: 8
            visible: !!sheet.model && sheet.model.submitState === "success"
            TintedIcon {
                objectName: "exploreCollectionDoneCheck"
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: Assets.icon("check16")
                color: Theme.colors.onPrimary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.t("common.actions.done")
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onPrimary
            }
        }
    }
}
