import QtQuick
import Tavirol

// One line of a treats breakdown: the label, the signed amount ("+15", or "−15" dimmed)
// and a small star.
Item {
    id: line
    objectName: "treatsAmountLine"
    property string label
    property int amount: 0
    readonly property bool negative: amount < 0
    implicitHeight: Math.max(labelText.implicitHeight, amountText.implicitHeight, 20) + 12
    implicitWidth: 300
    opacity: 1

    Text {
        id: labelText
        anchors { left: parent.left; right: amountText.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: line.label
        font: Theme.texts.bodyLarge.font
        color: Theme.withOpacity(Theme.colors.onSurface, line.negative ? 0.5 : 1)
        elide: Text.ElideRight
    }
    Text {
        id: amountText
        objectName: "treatsAmountLineAmount"
        anchors { right: star.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: TreatsViews.amountText(line.amount)
        font: Theme.texts.titleMedium.font
        color: Theme.withOpacity(Theme.colors.onSurface, line.negative ? 0.5 : 1)
    }
    ImageAsset {
        id: star
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 20
        height: 20
        opacity: line.negative ? 0.5 : 1
        source: Assets.icon("treatStar24")
    }
}
