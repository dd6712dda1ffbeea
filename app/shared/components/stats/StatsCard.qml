import QtQuick
import Tavirol

// A rounded statistics card. A white card casts a soft shadow; with `tappable` the card
// gives press feedback and emits `tapped`.
Item {
    id: card
    objectName: "statsCard"
    property real padding: 16
    property real radius: 20
    property color backgroundColor: "white"
    property bool tappable: false
    default property alias content: inner.data
    signal tapped()
    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    SoftShadow {
        anchors.fill: parent
        visible: Qt.colorEqual(card.backgroundColor, "white")
        radius: card.radius
        color: Theme.withOpacity(Theme.colors.onSurface, 0.06)
        offsetY: 6
        blur: 18
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.backgroundColor
    }
    Rectangle {
        objectName: "statsCardPress"
        anchors.fill: parent
        radius: card.radius
        color: Theme.colors.onSurface
        opacity: press.pressed ? 0.06 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: card.padding
    }
    MouseArea {
        id: press
        anchors.fill: parent
        enabled: card.tappable
        onClicked: card.tapped()
    }
}
