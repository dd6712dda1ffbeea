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

    Binding { target: viewer.controller; property: "viewportWidth"; value: viewer.width; when: viewer.controller !== null }
    Binding { target: viewer.controller; property: "viewportHeight"; value: viewer.height; when: viewer.controller !== null }

    Item {
        id: canvas
        objectName: "panZoomContent"
        width: viewer.controller ? viewer.controller.contentWidth : 0
        height: viewer.controller ? viewer.controller.contentHeight : 0
        transform: Matrix4x4 { matrix: viewer.controller ? viewer.controller.matrix : Qt.matrix4x4() }
    }

    DragHandler {
        id: drag
        property point last
        target: null
        onActiveChanged: {
            if (!viewer.controller) return
            if (active) {
                last = centroid.position
                viewer.controller.beginPan(centroid.pressPosition)
            } else {
                viewer.controller.endPan()
            }
        }
        onCentroidChanged: {
            if (!active || !viewer.controller) return
            const p = centroid.position
            viewer.controller.panBy(Qt.point(p.x - last.x, p.y - last.y))
            last = p
        }
    }

    PinchHandler {
        id: pinch
        property real lastScale: 1
        property point last
        target: null
        onActiveChanged: {
            if (!viewer.controller) return
            if (active) {
                lastScale = 1
                last = centroid.position
                viewer.controller.beginPinch(centroid.position)
            } else {
                viewer.controller.endPinch()
            }
        }
        onActiveScaleChanged: {
            if (!active || !viewer.controller || lastScale <= 0) return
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

    TapHandler {
        // A held press is still a tap: the maps read how long it was held themselves.
        longPressThreshold: 3600
        onPressedChanged: { if (pressed && viewer.controller) viewer.controller.pressAt(point.pressPosition) }
        onTapped: (eventPoint) => { if (viewer.controller) viewer.controller.tapAt(eventPoint.position) }
    }
}
