pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// Picks words of one list for the deck: select or deselect all and a mark per word; the
// sheet's footer (CreatePublicDeckPickFromGroupFooter.qml) hands the chosen words over.
Column {
    id: sheet
    objectName: "createPublicDeckPickFromGroupModal"
    property int sheetKey: 0
    property PublicDeckPickFromGroupModel model: null
    width: parent ? parent.width : 390
    leftPadding: 32
    rightPadding: 32
    topPadding: 48
    bottomPadding: 32
    readonly property real inner: sheet.width - 64

    Text {
        x: 8
        width: sheet.inner - 16
        text: sheet.model ? sheet.model.listName : ""
        font: Theme.texts.displaySmall.font
        renderType: Theme.texts.displaySmall.renderType
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 24 }
    AppButton {
        objectName: "publicDeckSelectAll"
        presets: ["small", "filledTertiary"]
        text: I18n.t(sheet.model && sheet.model.chosenCount > 0 ? "public_deck.create.pickFromGroup.deselectAll"
                                                                : "public_deck.create.pickFromGroup.selectAll")
        onClicked: sheet.model.toggleAll()
    }
    Item { width: 1; height: 32 }
    Rectangle { width: sheet.inner; height: 1; color: Theme.dividerColor }
    Item { width: 1; height: 16 }
    Repeater {
        model: sheet.model ? sheet.model.terms : []
        delegate: Column {
            id: row
            required property var modelData
            required property int index
            width: sheet.inner
            Item { width: 1; height: row.index > 0 ? 16 : 0 }
            Rectangle { visible: row.index > 0; width: parent.width; height: 1; color: Theme.dividerColor }
            Item { width: 1; height: row.index > 0 ? 16 : 0 }
            PublicDeckViewWordTile {
                width: parent.width
                backgroundColor: Theme.colors.surfaceContainerHighest
                text: row.modelData.text
                translation: row.modelData.translation
                example: row.modelData.example
                english: row.modelData.english
                trailingKind: "mark"
                mark: row.modelData.chosen ? "chosen" : "add"
                markName: "publicDeckPickMark_" + row.index
                onMarkClicked: sheet.model.toggle(row.index)
            }
        }
    }
}
