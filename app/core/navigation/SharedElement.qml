pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// A mark that moves between pages: wrap the mark's content and give it a `tag`. When a page
// enters or leaves and a visible element of the same tag is on the other page, a copy of the
// top page's element flies in the window's overlay from one place to the other while both
// elements are hidden (SharedElementRegistry decides; this file draws). An empty tag takes
// part in no move. Give the element its size; the content fills it as the mark's parent.
Item {
    id: element
    property string tag
    default property alias content: holder.data
    // the move the element takes part in (0: none)
    property int flightId: 0
    // whether the flying copy is drawn from this element
    property bool copied: false
    readonly property bool flying: element.flightId !== 0

    Item {
        id: holder
        objectName: "sharedElementContent"
        anchors.fill: parent
        // the copied element is hidden by its copy, which still draws it
        visible: !element.flying || element.copied
    }

    Component.onCompleted: SharedElementRegistry.add(element)
    Component.onDestruction: SharedElementRegistry.remove(element)

    Connections {
        target: SharedElementRegistry
        function onFlightStarted(id: int, from: Item, to: Item, drawn: Item, durationMs: int) {
            if (from !== element && to !== element) return
            element.flightId = id
            element.copied = drawn === element
            if (!element.copied) return
            const overlay = element.Window.window ? element.Window.window.contentItem : null
            if (!overlay) {
                SharedElementRegistry.land(id)
                return
            }
            flightComponent.createObject(overlay, { flightId: id, fromItem: from, toItem: to, durationMs: durationMs })
        }
        function onFlightEnded(id: int) {
            if (id !== element.flightId) return
            element.flightId = 0
            element.copied = false
        }
    }

    Component {
        id: flightComponent
        ShaderEffectSource {
            id: flight
            required property int flightId
            required property Item fromItem
            required property Item toItem
            required property int durationMs
            property rect fromRect
            property rect toRect
            property real progress: 0
            objectName: "sharedElementFlight"
            z: 1000000
            sourceItem: holder
            hideSource: true
            live: true

            // the item's rectangle in the window, or the last one known once it is gone
            function sceneRect(item: Item, last: rect): rect {
                return item ? item.mapToItem(null, 0, 0, item.width, item.height) : last
            }
            // both places are read again on every frame: the pages may be moving
            function place() {
                flight.fromRect = flight.sceneRect(flight.fromItem, flight.fromRect)
                flight.toRect = flight.sceneRect(flight.toItem, flight.toRect)
                const t = flight.progress
                flight.x = flight.fromRect.x + (flight.toRect.x - flight.fromRect.x) * t
                flight.y = flight.fromRect.y + (flight.toRect.y - flight.fromRect.y) * t
                flight.width = flight.fromRect.width + (flight.toRect.width - flight.fromRect.width) * t
                flight.height = flight.fromRect.height + (flight.toRect.height - flight.fromRect.height) * t
            }
            onProgressChanged: flight.place()
            Component.onCompleted: {
                flight.place()
                move.start()
            }

            NumberAnimation {
                id: move
                target: flight
                property: "progress"
                from: 0
                to: 1
                duration: flight.durationMs
                easing.type: Easing.InOutCubic
                onFinished: SharedElementRegistry.land(flight.flightId)
            }
            Connections {
                target: SharedElementRegistry
                function onFlightEnded(id: int) {
                    if (id === flight.flightId) flight.destroy()
                }
            }
        }
    }
}
