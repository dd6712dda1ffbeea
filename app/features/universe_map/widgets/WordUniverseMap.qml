import QtQuick
import Tavirol

// The universe map: the painted words under a pan-and-zoom viewer, the fade under the app
// bar, and the search row. An empty box until the words have loaded.
Item {
    id: map
    objectName: "wordUniverseMap"

    property bool showTopFade: true
    property int introDuration: 2000
    property real topInset: 0
    readonly property WordUniverseMapState state: mapState

    WordUniverseMapState {
        id: mapState
        introDurationMs: map.introDuration
    }

    Component.onCompleted: mapState.mount()

    // The opening flight, after the current event: the viewer has told the controller its
    // size by then (the state tries again while it has none).
    Timer {
        interval: 0
        running: true
        onTriggered: mapState.setInitialTransformation()
    }

    Rectangle {
        anchors.fill: parent
        visible: mapState.hasWords
        color: Theme.colors.surfaceContainerHighest
    }

    WordUniversePainter {
        objectName: "wordUniversePainter"
        anchors.fill: parent
        visible: mapState.hasWords
        state: mapState
    }

    PanZoomViewer {
        objectName: "wordUniverseViewer"
        anchors.fill: parent
        controller: mapState.controller
    }

    Rectangle {
        objectName: "wordUniverseTopFade"
        visible: map.showTopFade && mapState.hasWords
        enabled: false
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 130
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.colors.surfaceContainerHighest }
            GradientStop { position: 0.25; color: Theme.colors.surfaceContainerHighest }
            GradientStop { position: 0.5; color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.9) }
            GradientStop { position: 0.75; color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0.8) }
            GradientStop { position: 1.0; color: Theme.withOpacity(Theme.colors.surfaceContainerHighest, 0) }
        }
    }

    UniverseMapSearch {
        objectName: "universeMapSearch"
        visible: mapState.hasWords
        anchors { left: parent.left; right: parent.right; top: parent.top }
        topInset: map.topInset
        onSearch: (text) => mapState.findFirstMatchedWordAndNavigate(text)
        onTranslate: mapState.toggleMapLocale()
    }
}
