import QtQuick
import Tavirol

// One tile of the match-pairs card. It reports its rectangle in the card's coordinates, its
// taps, the start of a drag and the point where the finger let go; a copy follows the finger.
Item {
    id: tile
    property string side
    property var wordId
    property string text
    property bool matched: false
    property bool mismatched: false
    property bool candidate: false
    property string corner: "none"
    property string draggingSide: ""
    property Item area: null
    signal geometryReported(real x, real y, real w, real h)
    signal tapped()
    signal dragBegan()
    signal releasedAt(real x, real y)

    readonly property bool draggable: !tile.matched && (tile.draggingSide === "" || tile.draggingSide === tile.side)

    function report() {
        if (!tile.area || tile.width <= 0)
            return;
        const p = tile.mapToItem(tile.area, 0, 0);
        tile.geometryReported(p.x, p.y, tile.width, tile.height);
    }
    onWidthChanged: tile.report()
    onHeightChanged: tile.report()
    onYChanged: tile.report()
    Component.onCompleted: tile.report()

    onMismatchedChanged: if (tile.mismatched && !Motion.reduced) flash.restart()

    // The fill: the tile's corner of the card rounded (radius 32), the other corners square.
    Item {
        id: face
        anchors.fill: parent
        readonly property color fill: tile.matched ? "#C1F8BD" : tile.candidate ? "#FEFAE6" : "transparent"
        readonly property bool rounded: tile.corner !== "none"
        readonly property bool leftSide: tile.corner === "topLeft" || tile.corner === "bottomLeft"
        readonly property bool topSide: tile.corner === "topLeft" || tile.corner === "topRight"
        Rectangle { anchors.fill: parent; radius: face.rounded ? 32 : 0; color: face.fill }
        Rectangle {
            visible: face.rounded
            x: face.leftSide ? parent.width / 2 : 0
            width: parent.width / 2
            height: parent.height
            color: face.fill
        }
        Rectangle {
            visible: face.rounded
            y: face.topSide ? parent.height / 2 : 0
            width: parent.width
            height: parent.height / 2
            color: face.fill
        }
        Rectangle {
            id: flashFill
            anchors.fill: parent
            radius: face.rounded ? 32 : 0
            opacity: 0
            color: "#FFF1EE"
        }
        Rectangle {
            visible: !face.rounded
            anchors.fill: parent
            color: "transparent"
            border.width: 0.5
            border.color: tile.matched ? "#DEDDDD" : Theme.colors.outlineVariant
        }
        Text {
            id: label
            anchors.fill: parent
            anchors.margins: 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            fontSizeMode: Text.Fit
            minimumPixelSize: 10
            text: tile.text
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            transform: Translate { id: shakeShift }
        }
    }
    SequentialAnimation {
        id: flash
        PropertyAction { target: flashFill; property: "opacity"; value: 1 }
        ParallelAnimation {
            NumberAnimation { target: flashFill; property: "opacity"; to: 0; duration: 500; easing.type: Easing.InCubic }
            SequentialAnimation {
                NumberAnimation { target: shakeShift; property: "x"; to: 30; duration: 31 }
                NumberAnimation { target: shakeShift; property: "x"; to: -30; duration: 63 }
                NumberAnimation { target: shakeShift; property: "x"; to: 30; duration: 63 }
                NumberAnimation { target: shakeShift; property: "x"; to: -30; duration: 62 }
                NumberAnimation { target: shakeShift; property: "x"; to: 0; duration: 31 }
            }
        }
    }

    Rectangle {
        id: ghost
        visible: dragArea.drag.active
        width: tile.width
        height: tile.height
        color: "#FEFAE6"
        border.width: 0.5
        border.color: Theme.colors.outlineVariant
        z: 10
        Text {
            anchors.fill: parent
            anchors.margins: 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: tile.text
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
        }
    }

    MouseArea {
        id: dragArea
        anchors.fill: parent
        drag.target: tile.draggable ? ghost : null
        drag.threshold: 8
        property bool dragging: false
        onClicked: tile.tapped()
        onPositionChanged: {
            if (dragArea.drag.active && !dragArea.dragging) {
                dragArea.dragging = true;
                tile.dragBegan();
            }
        }
        onReleased: mouse => {
            if (!dragArea.dragging)
                return;
            dragArea.dragging = false;
            const p = dragArea.mapToItem(tile.area, mouse.x, mouse.y);
            ghost.x = 0;
            ghost.y = 0;
            tile.releasedAt(p.x, p.y);
        }
    }
}
