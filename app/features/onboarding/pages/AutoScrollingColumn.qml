import QtQuick
import Tavirol

// A column that scrolls itself to its end in 10 s, reports a loop, jumps back and starts
// again; it takes no touch. When everything fits it looks again every 350 ms.
Flickable {
    id: view
    objectName: "autoScrollingColumn"
    default property alias content: column.data
    signal looped()
    interactive: false
    clip: true
    contentHeight: column.implicitHeight
    readonly property real extent: Math.max(0, view.contentHeight - view.height)

    Column {
        id: column
        width: view.width
    }

    function step() {
        if (view.height <= 0) { waitTimer.interval = 120; waitTimer.restart(); return }
        if (view.extent <= 0) { waitTimer.interval = 350; waitTimer.restart(); return }
        scroll.to = view.extent
        scroll.restart()
    }
    // the first try comes after the first frame
    Timer { id: waitTimer; interval: 1; running: true; onTriggered: view.step() }
    NumberAnimation {
        id: scroll
        target: view
        property: "contentY"
        from: 0
        duration: 10000
        onFinished: {
            view.looped()
            view.contentY = 0
            waitTimer.interval = 300
            waitTimer.restart()
        }
    }
}
