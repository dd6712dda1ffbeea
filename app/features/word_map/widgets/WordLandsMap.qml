import QtQuick
import Tavirol

// The word-lands map: the painted map behind a pan-and-zoom viewer over the scene square,
// an optional fade at the top and the search row. Taps, search and flights are the model's.
Rectangle {
    id: lands
    objectName: "wordLandsMap"
    property WordMapViewModel view: null
    property bool showTopFade: true
    property int introDurationMs: 2000
    property real searchTopInset: 0
    readonly property alias model: mapModel
    readonly property alias controller: camera
    color: Theme.colors.surfaceContainerHighest

    PanZoomController { id: camera }
    WordLandsMapModel {
        id: mapModel
        view: lands.view
        controller: camera
        introDurationMs: lands.introDurationMs
        onWordFound: search.focus = false
    }

    WordMapPainter {
        objectName: "wordMapPainter"
        anchors.fill: parent
        model: mapModel
    }

    PanZoomViewer {
        id: viewer
        objectName: "wordLandsViewer"
        anchors.fill: parent
        controller: camera
        onWidthChanged: mapModel.placeOnFirstLayout(viewer.width, viewer.height)
        onHeightChanged: mapModel.placeOnFirstLayout(viewer.width, viewer.height)
        Component.onCompleted: mapModel.placeOnFirstLayout(viewer.width, viewer.height)
        Connections {
            target: mapModel
            function onMapChanged() { mapModel.placeOnFirstLayout(viewer.width, viewer.height) }
        }
    }

    Rectangle {
        objectName: "wordLandsTopFade"
        visible: lands.showTopFade
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 130
        gradient: Gradient {
            GradientStop { position: 0.0; color: lands.color }
            GradientStop { position: 0.25; color: lands.color }
            GradientStop { position: 0.5; color: Qt.rgba(lands.color.r, lands.color.g, lands.color.b, 0.9) }
            GradientStop { position: 0.75; color: Qt.rgba(lands.color.r, lands.color.g, lands.color.b, 0.8) }
            GradientStop { position: 1.0; color: Qt.rgba(lands.color.r, lands.color.g, lands.color.b, 0) }
        }
    }

    UniverseMapSearch {
        id: search
        anchors { left: parent.left; right: parent.right; top: parent.top }
        topInset: lands.searchTopInset
        onSearch: (text) => mapModel.search(text)
        onTranslate: mapModel.toggleTranslations()
    }
}
