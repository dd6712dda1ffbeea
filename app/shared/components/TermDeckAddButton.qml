import QtQuick
import Tavirol

// The round add button of a word card: a check in the primary colour once added (not
// tappable), else a plus that calls `pressed`. Neither added nor tappable: no space at all.
Item {
    id: button
    objectName: "termDeckAddButton"
    property bool isAdded: false
    // Whether a press does something; a plus without it is shown for display only.
    property bool tappable: false
    // Shown even without an action (a pick card in selection mode).
    property bool displayOnly: false
    signal pressed()
    readonly property bool shown: button.isAdded || button.tappable || button.displayOnly
    visible: button.shown
    width: button.shown ? 40 : 0
    height: button.shown ? 40 : 0

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.isAdded ? Theme.colors.primary : Theme.colors.tertiary
    }
    TintedIcon {
        anchors.centerIn: parent
        width: 16
        height: 16
        source: Assets.icon(button.isAdded ? "check16" : "plus16")
        color: button.isAdded ? Theme.colors.onPrimary : Theme.colors.onSurface
    }
    MouseArea {
        objectName: "termDeckAddButtonTap"
        anchors.fill: parent
        enabled: button.tappable && !button.isAdded
        onClicked: button.pressed()
    }
}
