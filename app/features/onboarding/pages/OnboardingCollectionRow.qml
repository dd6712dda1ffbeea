pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One category of the interests page: its title and its first four collections. Rows after
// the third start as 104-high placeholders and are built once more than 10 % of them shows;
// each pass of the column turns them back into placeholders.
Item {
    id: row
    property var rowData: ({})
    property int loopCounter: 0
    readonly property int rowIndex: row.rowData.index ?? 0
    property bool built: row.rowIndex <= 2
    width: parent ? parent.width : 0
    height: row.built ? content.implicitHeight : 104

    onLoopCounterChanged: if (row.rowIndex > 2) row.built = false

    VisibleCheckWidget {
        objectName: "onboarding_row_" + row.rowIndex
        visible: !row.built
        anchors.fill: parent
        threshold: 10
        onVisibleReported: row.built = true
    }

    Column {
        id: content
        visible: row.built
        width: parent.width
        topPadding: 8
        bottomPadding: 8
        spacing: 8
        Text {
            id: title
            objectName: "collectionRowTitle_" + row.rowIndex
            // The staggered entrance: one step for row 1, two for row 2, at once for the others.
            x: 32
            text: row.rowData.title ?? ""
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Theme.colors.onSurface
            opacity: titleEntrance.opacity
            transform: [titleEntrance.translate]
            FadeVerticalSlide {
                id: titleEntrance
                objectName: "collectionRowTitleEntrance"
                target: title
                index: row.rowIndex === 1 || row.rowIndex === 2 ? row.rowIndex : 0
                active: row.built
            }
        }
        Row {
            x: 16
            spacing: 8
            Repeater {
                model: row.built ? (row.rowData.collections ?? []) : []
                delegate: OnboardingCollectionTile {
                    required property var modelData
                    required property int index
                    collection: modelData
                    animationIndex: row.rowIndex <= 3 ? row.rowIndex + index : index
                }
            }
        }
    }
}
