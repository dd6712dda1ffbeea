import QtQuick
import Tavirol

// A way to get freezes: a round icon, a semi-bold title over a body, an optional item at
// the end.
Rectangle {
    id: row
    property color discColor
    property color ringColor: "transparent"
    property string title
    property string body
    property alias trailing: trailingBox.data
    default property alias icon: iconBox.data
    radius: 18
    color: "#F4F0DE"
    implicitHeight: Math.max(36, texts.implicitHeight) + 28

    Rectangle {
        id: disc
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 36; height: 36; radius: 18
        color: row.discColor
        border.color: row.ringColor
        border.width: row.ringColor.a > 0 ? 2 : 0
        Item { id: iconBox; anchors.fill: parent; anchors.margins: 7 }
    }
    Column {
        id: texts
        anchors { left: disc.right; leftMargin: 12; right: trailingBox.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: row.title
            font.family: Theme.texts.bodyMedium.font.family
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "#161613"
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: row.body
            font.family: Theme.texts.bodySmall.font.family
            font.pixelSize: 13
            color: "#6E6A58"
        }
    }
    Item {
        id: trailingBox
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
}
