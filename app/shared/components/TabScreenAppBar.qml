import QtQuick
import Tavirol

// The app bar of the tab screens: a large title on the left, the treats counter and the
// actions on the right, then the bottom spacing.
Rectangle {
    id: bar
    objectName: "tabScreenAppBar"
    property string title
    property real bottomSpacing: 0
    property real padding: 0
    // The counter shows only when asked for and the treats service says it can.
    property bool showTreatsCounter: false
    property bool treatsAvailable: false
    property int treatsBalance: 0
    default property alias actions: actionRow.data
    readonly property bool counterShown: showTreatsCounter && treatsAvailable
    color: Theme.pageBackground
    implicitWidth: 390
    implicitHeight: 8 + 64 + bottomSpacing

    Text {
        objectName: "tabScreenTitle"
        anchors { left: parent.left; leftMargin: bar.padding + 16; right: trailing.left; rightMargin: 12; top: parent.top; topMargin: 8 }
        height: 64
        text: bar.title
        font: Theme.texts.displayLarge.font
        renderType: Theme.texts.displayLarge.renderType
        color: Theme.colors.onSurface
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
    }

    Row {
        id: trailing
        anchors { right: parent.right; rightMargin: bar.padding + 16; top: parent.top; topMargin: 8 }
        height: 64
        spacing: 8
        Rectangle {
            objectName: "treatsCounter"
            visible: bar.counterShown
            anchors.verticalCenter: parent.verticalCenter
            width: counterText.implicitWidth + 24
            height: 32
            radius: 16
            color: Theme.colors.secondaryContainer
            Text {
                id: counterText
                anchors.centerIn: parent
                text: bar.treatsBalance
                font: Theme.texts.labelLarge.font
                color: Theme.colors.onSecondaryContainer
            }
        }
        Row {
            id: actionRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
        }
    }
}
