import QtQuick
import Tavirol

// The standard app bar of pushed screens, 64 high.
Rectangle {
    id: bar
    objectName: "customAppBar"
    property string title
    property Component titleView: null
    property bool showBackButton: true
    property var backAction: null           // a function; null: go back
    property string backIcon: ""            // an icon asset in place of the back chevron
    property bool bottomBorder: false
    property bool centerTitle: true
    // The title keeps its size and scrolls sideways when it is too long (in place of
    // shrinking and eliding).
    property bool marqueeTitle: false
    property real titleSpacing: 16
    property bool onPrimary: false
    property Component leading: null
    property real leadingWidth: 56
    property real actionsEdgePadding: 0
    default property alias actions: actionRow.data
    color: "transparent"
    implicitHeight: 64
    implicitWidth: 390

    Item {
        id: leadingSlot
        anchors { left: parent.left; top: parent.top; topMargin: 8; bottom: parent.bottom }
        width: bar.leading || bar.showBackButton ? bar.leadingWidth : 0
        Loader {
            anchors.centerIn: parent
            sourceComponent: bar.leading
        }
        BackIconButton {
            anchors.centerIn: parent
            visible: !bar.leading && bar.showBackButton
            type: bar.onPrimary ? "onPrimary" : "onBackground"
            action: bar.backAction
            icon: bar.backIcon
        }
    }

    Item {
        id: titleSlot
        anchors {
            top: parent.top; topMargin: 8; bottom: parent.bottom
            left: leadingSlot.right; leftMargin: bar.titleSpacing
            right: actionRow.left; rightMargin: bar.titleSpacing
        }
        Loader {
            anchors.fill: parent
            sourceComponent: bar.titleView
        }
        Text {
            objectName: "appBarTitle"
            anchors.fill: parent
            visible: !bar.titleView && !bar.marqueeTitle
            text: bar.title
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
            horizontalAlignment: bar.centerTitle ? Text.AlignHCenter : Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            elide: Text.ElideRight
        }
        TextMarquee {
            id: marqueeTitle
            objectName: "appBarMarqueeTitle"
            visible: !bar.titleView && bar.marqueeTitle
            anchors.verticalCenter: parent.verticalCenter
            // Centred while it fits; the whole slot once it scrolls.
            width: Math.min(titleSlot.width, marqueeTitle.implicitWidth)
            x: bar.centerTitle ? (titleSlot.width - marqueeTitle.width) / 2 : 0
            text: bar.marqueeTitle ? bar.title : ""
            font: Theme.texts.titleMedium.font
            color: Theme.colors.onSurface
        }
    }

    Row {
        id: actionRow
        anchors { right: parent.right; rightMargin: bar.actionsEdgePadding; top: parent.top; topMargin: 8; bottom: parent.bottom }
        leftPadding: children.length > 0 ? bar.actionsEdgePadding : 0
        spacing: 8
    }

    Rectangle {
        visible: bar.bottomBorder
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.dividerColor
    }
}
