pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One category of the catalogue: its title, then its collections side by side. Rows after
// the third start as placeholders and are built for good once more than 10 % of them shows.
Item {
    id: row
    objectName: "exploreCollectionRow_" + row.rowIndex
    property var rowData: ({})
    property ExploreCollectionsViewModel model
    readonly property int rowIndex: row.rowData.index ?? 0
    property bool seen: false
    readonly property bool built: row.rowIndex <= 2 || row.seen
    width: parent ? parent.width : 0
    height: row.built ? content.implicitHeight : 225.2

    VisibleCheckWidget {
        id: probe
        objectName: "explore_row_" + row.rowIndex
        visible: !row.built
        width: 100
        height: 225.2
        threshold: 10
        // The probe measures once a frame, so a report can describe where the row stood
        // before the column moved it: it counts only while the probe is still in the window.
        onVisibleReported: {
            const top = probe.mapToItem(null, 0, 0).y;
            if (row.y > 0 && top < (probe.Window.height > 0 ? probe.Window.height : top + 1))
                row.seen = true;
        }
    }

    Column {
        id: content
        visible: row.built
        width: parent.width
        spacing: 16
        Text {
            id: title
            objectName: "exploreCollectionRowTitle"
            x: 32
            text: row.rowData.title ?? ""
            font: Theme.texts.titleSmall.font
            color: Theme.colors.onSurface
            // Comes in with the staggered entrance; rows 1 and 2 follow row 0 one step each,
            // the others (built later, on scrolling) start at once.
            opacity: titleEntrance.opacity
            transform: [titleEntrance.translate]
            FadeVerticalSlide {
                id: titleEntrance
                objectName: "exploreCollectionRowTitleEntrance"
                target: title
                index: row.rowIndex >= 1 && row.rowIndex <= 2 ? row.rowIndex : 0
                active: row.built
            }
        }
        Flickable {
            width: parent.width
            height: tiles.implicitHeight
            contentWidth: tiles.implicitWidth + 64
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: tiles
                x: 32
                spacing: 8
                Repeater {
                    model: row.built ? (row.rowData.collections ?? []) : []
                    delegate: ExploreCollectionTile {
                        required property var modelData
                        required property int index
                        collection: modelData
                        animationIndex: row.rowIndex <= 2 ? index + row.rowIndex : index
                        onTapped: row.model.openCollection(String(modelData.id))
                    }
                }
            }
        }
    }
}
