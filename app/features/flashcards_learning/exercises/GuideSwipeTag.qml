import QtQuick
import Tavirol

// A tag naming a swipe direction; its opacity is its strength.
Rectangle {
    id: tag
    property string text
    property color fill
    property color edge
    property real strength: 0
    width: label.implicitWidth + 24
    height: label.implicitHeight + 12
    radius: 20
    color: tag.fill
    border.width: 2
    border.color: tag.edge
    opacity: Math.max(0, Math.min(1, tag.strength))
    Text {
        id: label
        anchors.centerIn: parent
        text: tag.text
        font.family: Theme.texts.titleSmall.font.family
        font.pixelSize: Theme.texts.titleSmall.font.pixelSize
        font.weight: Font.DemiBold
        color: Theme.colors.onSurface
    }
}
