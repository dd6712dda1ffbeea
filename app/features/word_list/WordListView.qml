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
    clip: true
    required property WordListViewModel view
    property bool showStatusTabs: true
    // What a host screen adds: sections above the search field and after the last tile,
    // and what an empty list without filters shows in place of the empty-list animation.
    property alias headerSections: headerHolder.data
    property alias footerSections: footerHolder.data
    property Component emptyState: null
    // The first term's tile while the list has made it (the manage-words tip points at it).
    property Item firstTile: null
    function findFirstTile() {
        root.firstTile = list.count > 0 ? list.itemAtIndex(0) : null;
    }

    // The controls and the empty states are not the list's header and footer: Qt 6.4 makes
    // those in a context of their own, where a component of this (bound) file cannot be
    // made. The controls lie over the list's top margin, and the empty states where the
    // first tile would be, and both move with its content; they are not inside the list,
    // which gives the focus to its current tile whenever its terms change (and would take it
    // from the search field) and deletes what its content holds when it goes.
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
        topMargin: controls.height
        // room for the footer sections and the footer button under the last tile, or the
        // empty state
        bottomMargin: 100 + footerHolder.height + (root.view.emptyKind.length > 0 ? empty.height : 0)
        model: root.view.terms

        // Keeps the controls in sight when they grow or shrink while the list is at its top.
        property real lastTopMargin: 0
        onTopMarginChanged: {
            if (list.contentY <= -list.lastTopMargin + 1)
                list.contentY = -list.topMargin;
            list.lastTopMargin = list.topMargin;
        }

        // A row can outlive this view for a moment (the list lets its rows go after the
        // screen itself), when the ids and attached objects here no longer resolve: a row
        // takes its view model from its model ("view") and its width from its parent. The
        // parent is read with `?.`: the compiled form of a plain check still reads a parent
        // that is being deleted, and fails.
        delegate: WordListTermTile {
            x: 16
            width: (parent?.width ?? 32) - 32
        }

        onCountChanged: root.findFirstTile()
        onContentYChanged: root.findFirstTile()
        onContentHeightChanged: root.findFirstTile()
    }

    Column {
        id: controls
        x: 16
        y: -list.contentY - controls.height
        visible: list.visible
        width: list.width - 32
        spacing: 12
        bottomPadding: 12
        topPadding: 12

        // A drag that starts over the controls moves the list (with its momentum on release),
        // as if the controls were part of it; taps still reach the controls.
        DragHandler {
            id: controlsDrag
            objectName: "wordListControlsDrag"
            target: null
            xAxis.enabled: false
            property real startContentY: 0
            onActiveChanged: {
                if (controlsDrag.active)
                    controlsDrag.startContentY = list.contentY;
                else
                    list.flick(0, controlsDrag.centroid.velocity.y);
            }
            onTranslationChanged: {
                if (!controlsDrag.active)
                    return;
                const top = list.originY - list.topMargin;
                const bottom = Math.max(top, list.originY + list.contentHeight + list.bottomMargin - list.height);
                list.contentY = Math.min(bottom, Math.max(top, controlsDrag.startContentY - controlsDrag.translation.y));
            }
        }

        Column {
            id: headerHolder
            objectName: "wordListHeaderSections"
            width: controls.width
            spacing: 12
            visible: headerHolder.children.length > 0
        }

        Rectangle {
            id: searchField
            objectName: "wordListSearchField"
            width: controls.width
            height: 48
            radius: 24
            color: Theme.colors.surfaceContainerHighest
            // A tap anywhere on the field (the icon included) puts the cursor in it.
            TapHandler {
                onTapped: search.forceActiveFocus()
            }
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
                // As high as the hint's line, which may be a taller script's than the field's own.
                height: Math.max(implicitHeight, hint.implicitHeight)
                anchors.verticalCenter: parent.verticalCenter
                font: Theme.texts.bodyLarge.font
                color: Theme.colors.onSurface
                clip: true
                selectByMouse: true
                onTextEdited: root.view.searchText = search.text
                Text {
                    id: hint
                    visible: search.text.length === 0
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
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

    Item {
        id: empty
        visible: list.visible && root.view.emptyKind.length > 0
        y: -list.contentY
        width: list.width
        height: Math.max(240, list.height - controls.height - 100)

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
            visible: root.view.emptyKind === "empty" && !root.emptyState
            anchors.centerIn: parent
            width: parent.width - 64
            showRefreshButton: false
        }
        Loader {
            objectName: "wordListHostEmptyState"
            active: root.emptyState !== null && root.view.emptyKind === "empty"
            anchors.centerIn: parent
            width: parent.width - 64
            sourceComponent: root.emptyState
        }
    }

    // After the last tile (or the empty state), moving with the list.
    Column {
        id: footerHolder
        objectName: "wordListFooterSections"
        x: 16
        y: -list.contentY + list.originY + list.contentHeight + (root.view.emptyKind.length > 0 ? empty.height : 12)
        visible: list.visible && footerHolder.children.length > 0
        width: list.width - 32
        spacing: 12
    }

    Loading {
        anchors.centerIn: parent
        size: 64
        visible: root.view.loading
    }

    // The feature tips over the list, each while its feature is the next to reveal: where the
    // terms are (under the search field, also while the field is scrolled away) and what the
    // terms offer (under the first tile, only while that tile is made). A tap on a tip
    // reveals its feature. Placed by bindings on the positions, which follow the scrolling.
    TooltipWidget {
        objectName: "wordListListOfWordsTip"
        z: 2
        code: "listOfWords"
        shown: list.visible
        showWhenUnlinked: true
        x: outerInset
        y: controls.y + searchField.y + searchField.height
        text: I18n.t("feature_reveal.tooltip.listOfWords")
        direction: "below"
    }
    TooltipWidget {
        objectName: "wordListManageWordsTip"
        z: 2
        code: "manageWords"
        shown: list.visible && root.firstTile !== null
        showWhenUnlinked: true
        x: outerInset
        y: root.firstTile ? list.contentItem.y + root.firstTile.y + root.firstTile.height : 0
        text: I18n.t("feature_reveal.tooltip.manageWords")
        direction: "below"
        pointerAlignment: 0.9
    }

    WordListScreenFooter {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        view: root.view
    }
}
