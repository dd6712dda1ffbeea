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
    // The counter shows when asked for, while treats are on and the balance is loaded.
    property bool showTreatsCounter: true
    property bool treatsAvailable: treatsCounter.shown
    // An element of the screen from which treats fly by default.
    property Item treatsSource: null
    default property alias actions: actionRow.data
    readonly property bool counterShown: showTreatsCounter && treatsAvailable
    color: Theme.pageBackground
    implicitWidth: 390

    TreatsCounterModel { id: treatsCounter }
    implicitHeight: 8 + title.height + bottomSpacing

    // 64 high, or higher where the script's line is (a Japanese title in its own family).
    Text {
        id: title
        objectName: "tabScreenTitle"
        anchors { left: parent.left; leftMargin: bar.padding + 16; right: trailing.left; rightMargin: 12; top: parent.top; topMargin: 8 }
        height: Math.max(64, implicitHeight)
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
        height: title.height
        spacing: 8
        // The treats counter, wrapped in the host that flies unseen treats into it.
        TreatsFlyInHost {
            objectName: "treatsCounter"
            visible: bar.counterShown
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? pill.implicitWidth : 0
            height: pill.implicitHeight
            target: pill.star
            source: bar.treatsSource
            TreatsCounterPill { id: pill }
        }
        Row {
            id: actionRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
        }
    }
}
