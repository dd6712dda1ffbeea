import QtQuick
import Tavirol

// The layout every tab bar item shares: a 32 x 32 picture above a small label, aligned to
// the bottom, in the active (primary) or inactive (on-surface) colour.
Item {
    id: item
    property bool active: false
    property string photoUrl
    property string label
    // The 32 x 32 picture: the items declared inside a tab item, each filling the box.
    default property alias picture: pictureBox.data
    readonly property color tint: active ? Theme.colors.primary : Theme.colors.onSurface
    implicitWidth: 78
    implicitHeight: 70

    Column {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        topPadding: 4
        bottomPadding: 4
        spacing: 4
        Item {
            id: pictureBox
            objectName: "tabPicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
        }
        Text {
            objectName: "tabLabel"
            width: parent.width
            text: item.label
            font: Theme.texts.labelSmall.font
            lineHeight: Theme.texts.labelSmall.lineHeight
            color: item.tint
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
        }
    }
}
