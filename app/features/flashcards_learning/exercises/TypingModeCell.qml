import QtQuick
import Tavirol

// One cell of the typing card: a letter (typed, upper-cased, coloured by its state), a hint
// character shown as it is, or a space.
Rectangle {
    id: cell
    property string kind: "letter"
    property string character
    property string cellState: "empty"
    property bool atCursor: false
    signal tapped()

    readonly property color stateColor: cell.cellState === "correct" ? "#4CAF50" : cell.cellState === "partial" ? "#FFC107"
                                       : cell.cellState === "incorrect" ? "#F44336" : "transparent"
    readonly property bool judged: cell.stateColor.a > 0

    width: cell.kind === "space" ? 28 : 32
    height: 32
    radius: 8
    color: cell.judged ? Qt.rgba(cell.stateColor.r, cell.stateColor.g, cell.stateColor.b, 0.2)
         : cell.kind === "letter" ? Theme.colors.surfaceContainerHighest
         : Qt.rgba(Theme.colors.surfaceContainerHighest.r, Theme.colors.surfaceContainerHighest.g,
                   Theme.colors.surfaceContainerHighest.b, cell.kind === "space" ? 0.65 : 0.5)
    border.width: cell.kind !== "letter" ? 1 : cell.atCursor ? 2.5 : 1.5
    border.color: cell.atCursor ? Theme.colors.primary
                : cell.judged ? cell.stateColor
                : Qt.rgba(Theme.colors.outline.r, Theme.colors.outline.g, Theme.colors.outline.b,
                          cell.kind === "hint" ? 0.3 : cell.kind === "space" ? 0.45 : cell.cellState === "empty" ? 0.5 : 1)
    Behavior on color { enabled: !Motion.reduced; ColorAnimation { duration: 200 } }

    Text {
        anchors.centerIn: parent
        text: cell.kind === "space" ? "\u23B5" : cell.kind === "hint" ? cell.character : cell.character.toUpperCase()
        font.family: Theme.texts.titleMedium.font.family
        font.pixelSize: 18
        font.weight: cell.kind === "hint" ? Font.Medium : Font.DemiBold
        color: cell.cellState === "correct" ? "#2E7D32" : cell.cellState === "partial" ? "#F57C00"
             : cell.cellState === "incorrect" ? "#D32F2F"
             : cell.kind === "hint" ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.5)
             : cell.kind === "space" ? Theme.colors.onSurfaceVariant : Theme.colors.onSurface
    }
    MouseArea {
        anchors.fill: parent
        enabled: cell.kind === "letter"
        onClicked: cell.tapped()
    }
}
