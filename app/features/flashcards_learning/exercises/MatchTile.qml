import QtQuick
import Qt.labs.lottieqt
import Tavirol

// One tile of the match-pairs card. It reports its rectangle in the card's coordinates, its
// taps, the start of a drag and the point where the finger let go; a copy follows the finger.
// When its pair has just been joined it turns green, its text dips to half size and back, and
// the join animation plays once over it.
Item {
    id: tile
    property string side
    property var wordId
    property string text
    property bool matched: false
    property bool justJoined: false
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
    onWordIdChanged: tile.report()
    Component.onCompleted: tile.report()

    onMismatchedChanged: if (tile.mismatched && !Motion.reduced) flash.restart()
    onJustJoinedChanged: if (tile.justJoined && !Motion.reduced) joinEffect.restart()
    // Each join plays on a new player: a player that has drawn ahead of frame 0 and is sent back
    // to it waits for a frame its renderer never draws again, and shows nothing.
    property bool sparkling: false
    function startSparkle() {
        tile.sparkling = false;
        sparkleLayer.opacity = 1;
        tile.sparkling = true;
    }
    function endSparkle() {
        tile.sparkling = false;
        sparkleLayer.opacity = 1;
    }

    // A fill in the tile's shape: its corner of the card rounded (radius 32), the others square.
    component TileFill: Item {
        id: shape
        property color fill: "transparent"
        property string corner: "none"
        readonly property bool rounded: shape.corner !== "none"
        readonly property bool leftSide: shape.corner === "topLeft" || shape.corner === "bottomLeft"
        readonly property bool topSide: shape.corner === "topLeft" || shape.corner === "topRight"
        Rectangle { anchors.fill: parent; radius: shape.rounded ? 32 : 0; color: shape.fill }
        Rectangle {
            visible: shape.rounded
            x: shape.leftSide ? parent.width / 2 : 0
            width: parent.width / 2
            height: parent.height
            color: shape.fill
        }
        Rectangle {
            visible: shape.rounded
            y: shape.topSide ? parent.height / 2 : 0
            width: parent.width
            height: parent.height / 2
            color: shape.fill
        }
    }

    Item {
        id: face
        anchors.fill: parent
        readonly property bool rounded: tile.corner !== "none"
        TileFill {
            anchors.fill: parent
            corner: tile.corner
            fill: tile.candidate ? "#FEFAE6" : "transparent"
        }
        TileFill {
            objectName: "matchTileJoinedFill"
            anchors.fill: parent
            corner: tile.corner
            fill: "#C1F8BD"
            opacity: tile.matched ? 1 : 0
            Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 150 } }
        }
        TileFill {
            id: flashFill
            anchors.fill: parent
            corner: tile.corner
            opacity: 0
            fill: "#FFF1EE"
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
        // The player draws at the animation's own size: stretched over the tile from its centre.
        Item {
            id: sparkleLayer
            anchors.fill: parent
            Loader {
                id: sparkleLoader
                anchors.centerIn: parent
                active: tile.sparkling && !Motion.reduced
                transform: Scale {
                    origin.x: sparkleLoader.width / 2
                    origin.y: sparkleLoader.height / 2
                    xScale: face.width / Math.max(1, sparkleLoader.width)
                    yScale: face.height / Math.max(1, sparkleLoader.height)
                }
                sourceComponent: LottieAnimation {
                    id: sparkle
                    objectName: "matchTileJoinAnimation"
                    readonly property size frame: MilestoneOverlayGeometry.animationSize(Assets.lottie("correctTileMatch"))
                    width: sparkle.frame.width
                    height: sparkle.frame.height
                    source: Assets.lottie("correctTileMatch")
                    autoPlay: true
                    loops: 1
                }
            }
        }
    }
    // The join: the text dips to half size and back in 200 ms; the animation plays over 250 ms,
    // fades out from 250 ms in 100 ms and is removed at 300 ms.
    ParallelAnimation {
        id: joinEffect
        SequentialAnimation {
            NumberAnimation { target: label; property: "scale"; to: 0.5; duration: 100; easing.type: Easing.OutQuad }
            NumberAnimation { target: label; property: "scale"; to: 1; duration: 100; easing.type: Easing.InQuad }
        }
        SequentialAnimation {
            ScriptAction { script: tile.startSparkle() }
            PauseAnimation { duration: 250 }
            NumberAnimation { target: sparkleLayer; property: "opacity"; to: 0; duration: 100 }
        }
        SequentialAnimation {
            PauseAnimation { duration: 300 }
            ScriptAction { script: tile.endSparkle() }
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
