pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The words of a pick-terms flow in three columns of square cards, with placeholders that
// load more when the first of them comes into view, the skeleton before the first page and
// the empty state of the mode after an empty end.
Item {
    id: grid
    objectName: "pickTermsGrid"
    required property DictionaryPickTermsController controller
    readonly property real cellSide: Math.max(0, (width - 32) / 3)
    readonly property var cellList: grid.controller.cells

    DictionaryPickTermsGridSkeleton {
        x: 8
        y: 8
        visible: grid.controller.showSkeleton
        cellSide: grid.cellSide
    }

    AppEmptyState {
        objectName: "pickTermsEmpty"
        visible: grid.controller.showEmpty
        anchors.centerIn: parent
        width: parent.width - 48
        showAnimation: false
        title: I18n.t(grid.controller.emptyTitleKey)
        subtitle: I18n.t(grid.controller.emptySubtitleKey)
        showRefreshButton: grid.controller.emptyRefresh
        ownRefresh: true
        onRefreshRequested: grid.controller.refresh()
    }

    Flickable {
        id: flick
        objectName: "pickTermsFlick"
        anchors.fill: parent
        visible: !grid.controller.showSkeleton && !grid.controller.showEmpty
        contentHeight: cells.height + 16
        clip: true
        // Each cell takes its place from its index as it is made, not from a positioner that
        // places the cells at the next frame: a tap that comes between a page's arrival and
        // that frame finds the one cell under it, not every new cell piled in the corner.
        Item {
            id: cells
            readonly property real pitch: grid.cellSide + 8
            readonly property int rows: Math.ceil(grid.cellList.length / 3)
            // The spacers come last; a row of nothing else is 30 high, the others a card's side.
            readonly property bool lastRowSpacers: rows > 0 && grid.cellList[(rows - 1) * 3].kind === "spacer"
            x: 8
            y: 8
            width: 3 * grid.cellSide + 16
            height: rows === 0 ? 0 : (rows - 1) * pitch + (lastRowSpacers ? 30 : grid.cellSide)
            Repeater {
                // By count: a state change of the same length (a pick, a refresh of the
                // dictionaries) updates the cells in place. A new list would rebuild every
                // card, and a tap whose card went between press and release was lost.
                model: grid.cellList.length
                delegate: Item {
                    id: cell
                    required property int index
                    readonly property var modelData: grid.cellList[cell.index] ?? ({})
                    x: (cell.index % 3) * cells.pitch
                    y: Math.floor(cell.index / 3) * cells.pitch
                    width: grid.cellSide
                    height: cell.modelData.kind === "spacer" ? 30 : grid.cellSide

                    DictionaryPickTermsSuggestionCard {
                        visible: cell.modelData.kind === "card"
                        anchors.fill: parent
                        key: cell.modelData.key ?? ""
                        word: cell.modelData.word ?? ""
                        prefix: cell.modelData.prefix ?? ""
                        transliteration: cell.modelData.transliteration ?? ""
                        translation: cell.modelData.translation ?? ""
                        imageUrl: cell.modelData.imageUrl ?? ""
                        picked: cell.modelData.picked ?? false
                        blocked: cell.modelData.blocked ?? false
                        onTapped: {
                            // The controller plays the select sound and says a picked word.
                            grid.controller.toggle(cell.modelData.key);
                            AppHaptics.selectionClick();
                        }
                    }
                    ContainerSkeleton {
                        visible: cell.modelData.kind === "placeholder"
                        anchors.fill: parent
                        cornerRadius: 16
                        kind: "background"
                    }
                    VisibleCheckWidget {
                        objectName: cell.modelData.trigger === true ? "load_more_terms_trigger_" + cell.index : ""
                        visible: cell.modelData.trigger === true
                        anchors.fill: parent
                        threshold: 30
                        onVisibleReported: grid.controller.loadMore()
                    }
                }
            }
        }
    }
}
