import QtQuick
import Tavirol

// A pan-and-zoom viewer over a PanZoomController: drag pans, pinch and wheel zoom about
// their point, a tap reports its release point. Children are content: they are laid out in
// content units and shown through the controller's matrix. A map that paints the viewport
// itself (reading `controller.matrix`) puts its painter behind the viewer instead.
Item {
    id: viewer

    property PanZoomController controller
    default property alias content: canvas.data

    clip: true

    // Whether the press in progress came down to the viewer with nothing above taking it.
    // Qt still hands a press that an item above accepted to the pointer handlers of the items
    // under it, and a drag handler may then take the point over from that item: a viewer under
    // a page, a list or a sheet would steal their drags. The catcher, an item under the content
    // and over the handlers, gets a press only when nothing above accepted it; the drag and
    // pinch act on such a press alone and otherwise never take the point from anyone. They
    // never take it from another handler either: an item above that drags with a handler of
    // its own (a swiped card, a sheet's grip) keeps its drag.
    property bool ownsPress: false
    readonly property int handlerGrab: ownsPress
        ? PointerHandler.CanTakeOverFromItems | PointerHandler.ApprovesTakeOverByAnything
        : PointerHandler.CanTakeOverFromNoOne | PointerHandler.ApprovesTakeOverByAnything

    Binding { target: viewer.controller; property: "viewportWidth"; value: viewer.width; when: viewer.controller !== null }
    Binding { target: viewer.controller; property: "viewportHeight"; value: viewer.height; when: viewer.controller !== null }

    Item {
        id: gestures
        anchors.fill: parent

        DragHandler {
            id: drag
            property point last
            property bool panning: false
            target: null
            grabPermissions: viewer.handlerGrab
            // Every press that comes down this far gives the drag a passive grab, after the
            // catcher above has seen it or not.
            onGrabChanged: (transition, point) => {
                if (transition !== PointerDevice.GrabPassive) return
                viewer.ownsPress = pressCatcher.caught
                pressCatcher.caught = false
            }
            onActiveChanged: {
                if (!viewer.controller) return
                if (active && viewer.ownsPress) {
                    panning = true
                    last = centroid.position
                    viewer.controller.beginPan(centroid.pressPosition)
                } else if (!active && panning) {
                    panning = false
                    viewer.controller.endPan()
                }
            }
            onCentroidChanged: {
                if (!active || !panning || !viewer.controller) return
                const p = centroid.position
                viewer.controller.panBy(Qt.point(p.x - last.x, p.y - last.y))
                last = p
            }
        }

        PinchHandler {
            id: pinch
            property real lastScale: 1
            property point last
            property bool pinching: false
            target: null
            grabPermissions: viewer.handlerGrab
            onActiveChanged: {
                if (!viewer.controller) return
                if (active && viewer.ownsPress) {
                    pinching = true
                    lastScale = 1
                    last = centroid.position
                    viewer.controller.beginPinch(centroid.position)
                } else if (!active && pinching) {
                    pinching = false
                    viewer.controller.endPinch()
                }
            }
            onActiveScaleChanged: {
                if (!active || !pinching || !viewer.controller || lastScale <= 0) return
                const p = centroid.position
                viewer.controller.pinchBy(p, activeScale / lastScale, Qt.point(p.x - last.x, p.y - last.y))
                lastScale = activeScale
                last = p
            }
        }

        WheelHandler {
            target: null
            onWheel: (event) => { if (viewer.controller) viewer.controller.wheelAt(point.position, event.angleDelta.y) }
        }
    }

    MouseArea {
        id: pressCatcher
        objectName: "panZoomPressCatcher"
        // Set by a press that reached it; read and cleared by the drag handler below it.
        property bool caught: false
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        // A press held in place is a tap on its release, however long it was held: the
        // controller applies the maps' own rules of time and movement. A drag or pinch takes
        // the press from the catcher, which then reports no release.
        onPressed: (mouse) => {
            // A touch comes here as a mouse press after the handlers grabbed its points.
            caught = true
            viewer.ownsPress = true
            mouse.accepted = true
            if (viewer.controller) viewer.controller.pressAt(Qt.point(mouse.x, mouse.y))
        }
        onReleased: (mouse) => {
            caught = false
            if (viewer.controller) viewer.controller.tapAt(Qt.point(mouse.x, mouse.y))
        }
        onCanceled: caught = false
    }

    Item {
        id: canvas
        objectName: "panZoomContent"
        width: viewer.controller ? viewer.controller.contentWidth : 0
        height: viewer.controller ? viewer.controller.contentHeight : 0
        transform: Matrix4x4 { matrix: viewer.controller ? viewer.controller.matrix : Qt.matrix4x4() }
    }
}
