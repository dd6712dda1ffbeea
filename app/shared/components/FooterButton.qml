import QtQuick
import Tavirol

// A full-width button fixed to the bottom edge of the enclosing item.
Rectangle {
    id: footer
    objectName: "footerButton"
    property string label
    property Component labelView: null
    property bool hasAction: true          // without an action the button is disabled
    property color backgroundColor: Theme.colors.primary
    property color textColor: Theme.colors.onPrimary
    property real bottomSafeArea: 0
    signal clicked()
    anchors { left: parent ? parent.left : undefined; right: parent ? parent.right : undefined; bottom: parent ? parent.bottom : undefined }
    color: Theme.colors.surface
    implicitHeight: block.height

    Rectangle {
        id: block
        width: parent.width
        height: 48 + Math.max(8, footer.bottomSafeArea)
        color: footer.backgroundColor

        Item {
            id: button
            objectName: "footerButtonArea"
            width: parent.width
            height: 48
            Loader {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: footer.labelView
            }
            Text {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !footer.labelView
                text: footer.label
                font: Theme.texts.titleMedium.font
                color: footer.textColor
                opacity: footer.hasAction ? 1 : 0.5
                horizontalAlignment: Text.AlignHCenter
            }
            MouseArea {
                anchors.fill: parent
                enabled: footer.hasAction
                onClicked: footer.clicked()
            }
        }
    }
}
