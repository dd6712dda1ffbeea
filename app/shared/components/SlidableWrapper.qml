import QtQuick
import QtQuick.Shapes
import Tavirol

// A row that reveals a delete panel when swiped from its trailing edge. The panel is as
// wide as the row and slides in with the child; tapping it closes the row and calls
// `deleteAction`. Without a delete action the row does not move. `close()` puts the child
// back (a list calls it when it scrolls). Rows of one `group` are open one at a time.
Item {
    id: row
    objectName: "slidableWrapper"
    default property alias content: holder.data
    // A function called when the panel is tapped; null for a row without a delete action.
    property var deleteAction: null
    property real horizontalInset: 0
    readonly property bool deletable: typeof row.deleteAction === "function"
    // 0 when closed, −width when the panel fills the row.
    property real offset: 0
    readonly property bool open: row.offset <= -row.width + 0.5 && row.width > 0
    implicitWidth: holder.childrenRect.width + 2 * row.horizontalInset
    implicitHeight: holder.childrenRect.height
    clip: true

    function close() { row.offset = 0; }

    // A SlidableGroup that keeps one of its rows open at a time; null for a row on its own.
    property SlidableGroup group: null
    onOffsetChanged: if (row.group && row.offset >= 0) row.group.closed(row)

    // A long press that did not swipe holds the row: while held, the pointer's moves are
    // reported (in scene coordinates) instead of swiping, until it is let go. A list that
    // reorders its rows listens to these.
    property bool holdEnabled: false
    readonly property bool holding: swipe.holding
    signal held(real sceneY)
    signal heldMoved(real sceneY)
    signal heldReleased()

    Behavior on offset {
        enabled: !swipe.pressed
        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    }

    Item {
        id: holder
        x: row.horizontalInset + row.offset
        width: row.width - 2 * row.horizontalInset
        height: row.height
    }

    Item {
        id: pane
        objectName: "slidableDeletePane"
        x: row.width + row.offset
        width: row.width
        height: row.height
        visible: row.deletable && row.offset < 0

        Rectangle {
            objectName: "slidableDeletePanel"
            x: 8
            width: pane.width - 16
            height: pane.height
            radius: 16
            color: Theme.colors.errorContainer
            Text {
                objectName: "slidableDeleteText"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.right: trash.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // The same word in every interface language.
                text: "Delete"
                font: Theme.texts.titleMedium.font
                color: Theme.colors.onErrorContainer
                elide: Text.ElideRight
            }
            Shape {
                id: trash
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                ShapePath {
                    strokeColor: Theme.colors.onErrorContainer
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: "M4 7 H20 M9 7 V4 H15 V7 M6 7 L7 20 H17 L18 7 M10 11 V16 M14 11 V16" }
                }
            }
            MouseArea {
                objectName: "slidableDeleteTapArea"
                anchors.fill: parent
                onClicked: {
                    const action = row.deleteAction;
                    row.close();
                    if (typeof action === "function")
                        action();
                }
            }
        }
    }

    MouseArea {
        id: swipe
        objectName: "slidableSwipeArea"
        anchors.fill: parent
        enabled: (row.deletable || row.holdEnabled) && !row.open
        preventStealing: true
        // A tap that did not swipe goes on to the child.
        propagateComposedEvents: true
        property real startX: 0
        property real startOffset: 0
        property bool swiped: false
        property bool holding: false
        onPressed: (mouse) => {
            if (row.group)
                row.group.pressedOn(row);
            swipe.startX = mouse.x;
            swipe.startOffset = row.offset;
            swipe.swiped = false;
            swipe.holding = false;
        }
        onPressAndHold: (mouse) => {
            if (!row.holdEnabled || swipe.swiped)
                return;
            swipe.holding = true;
            row.offset = 0;
            row.held(swipe.mapToItem(null, mouse.x, mouse.y).y);
        }
        onPositionChanged: (mouse) => {
            if (swipe.holding) {
                row.heldMoved(swipe.mapToItem(null, mouse.x, mouse.y).y);
                return;
            }
            if (!row.deletable)
                return;
            if (Math.abs(mouse.x - swipe.startX) > 4)
                swipe.swiped = true;
            row.offset = Math.max(-row.width, Math.min(0, swipe.startOffset + mouse.x - swipe.startX));
            if (row.group && row.offset < 0)
                row.group.opening(row);
        }
        onClicked: (mouse) => { mouse.accepted = swipe.swiped || swipe.holding; }
        onReleased: {
            if (swipe.holding) {
                swipe.holding = false;
                row.heldReleased();
                return;
            }
            row.offset = row.offset < -row.width * 0.4 ? -row.width : 0;
        }
        onCanceled: {
            if (swipe.holding) {
                swipe.holding = false;
                row.heldReleased();
            }
            row.close();
        }
    }
}
