pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes
import Tavirol

// The body of a word-list view: the search field, the status tabs, the sort panel, the
// active filters and the learned banner above the term tiles (a virtualised list), the
// empty states, and the footer (bulk actions, practise, or bring all back).
Item {
    id: root
    objectName: "wordListView"
    required property WordListViewModel view
    property bool showStatusTabs: true

    ListView {
        id: list
        objectName: "wordListTerms"
        anchors.fill: parent
        visible: !root.view.loading && !root.view.failed
        clip: true
        spacing: 12
        reuseItems: true
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        model: root.view.terms

        header: Column {
            id: controls
            x: 16
            width: list.width - 32
            spacing: 12
            bottomPadding: 12
            topPadding: 12

            Rectangle {
                objectName: "wordListSearchField"
                width: controls.width
                height: 48
                radius: 24
                color: Theme.colors.surfaceContainerHighest
                Shape {
                    x: 18
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    ShapePath {
                        strokeColor: Theme.colors.onSurfaceVariant
                        strokeWidth: 2
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc { centerX: 8; centerY: 8; radiusX: 6; radiusY: 6; startAngle: 0; sweepAngle: 360 }
                    }
                    ShapePath {
                        strokeColor: Theme.colors.onSurfaceVariant
                        strokeWidth: 2
                        capStyle: ShapePath.RoundCap
                        startX: 12.5; startY: 12.5
                        PathLine { x: 18; y: 18 }
                    }
                }
                TextInput {
                    id: search
                    objectName: "wordListSearchInput"
                    x: 48
                    width: parent.width - 64
                    anchors.verticalCenter: parent.verticalCenter
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurface
                    clip: true
                    selectByMouse: true
                    onTextEdited: root.view.searchText = search.text
                    Text {
                        visible: search.text.length === 0
                        text: I18n.t("wordList.search.hint")
                        font: Theme.texts.bodyLarge.font
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }

            WordListPillTabs {
                objectName: "wordListStatusTabs"
                visible: root.showStatusTabs
                width: controls.width
                items: root.view.tabs
                selected: root.view.statusTab
                onActivated: value => root.view.setStatusTab(String(value))
            }

            WordListSortPanel {
                width: controls.width
                view: root.view
            }

            WordListActiveFilters {
                width: controls.width
                visible: root.view.filterCount > 0
                view: root.view
            }

            WordListLearnedBanner {
                width: controls.width
                visible: root.view.learnedTab && root.view.shownCount > 0
            }
        }

        delegate: WordListTermTile {
            x: 16
            width: list.width - 32
            view: root.view
        }

        footer: Item {
            width: list.width
            height: 100 + (root.view.emptyKind.length > 0 ? Math.max(0, list.height - list.headerItem.height - 100) : 0)

            Column {
                objectName: "wordListNoFilterMatches"
                visible: root.view.emptyKind === "noFilterMatches"
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: 12
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: I18n.t("word_list_page.filters.empty")
                    font: Theme.texts.bodyLarge.font
                    color: Theme.colors.onSurfaceVariant
                }
                AppButton {
                    objectName: "wordListClearFilters"
                    anchors.horizontalCenter: parent.horizontalCenter
                    presets: ["small", "filledTertiary"]
                    text: I18n.t("word_list_page.filters.clear_filters")
                    onClicked: root.view.clearFilters()
                }
            }
            AppEmptyState {
                objectName: "wordListEmpty"
                visible: root.view.emptyKind === "empty"
                anchors.centerIn: parent
                width: parent.width - 64
                showRefreshButton: false
            }
        }
    }

    Loading {
        anchors.centerIn: parent
        size: 64
        visible: root.view.loading
    }

    WordListScreenFooter {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        view: root.view
    }
}
