import QtQuick
import Tavirol

// The actions at the bottom of a page: a column as small as its content, `gap` between
// neighbours and `bottomInset` below. Unless `flightOff`, the column flies from page to page
// as the shared element HeroTag.pageBottomActionsTransition (the element stays with its page
// otherwise).
Item {
    id: actions
    objectName: "pageBottomActions"
    property real gap: 16
    property real bottomInset: 48
    property bool flightOff: false
    default property alias content: column.data
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    SharedElement {
        objectName: "pageBottomActionsElement"
        anchors.fill: parent
        tag: actions.flightOff ? "" : SharedElementRegistry.pageBottomActionsTransition
        Column {
            id: column
            width: actions.width
            spacing: actions.gap
            bottomPadding: actions.bottomInset
        }
    }
}
