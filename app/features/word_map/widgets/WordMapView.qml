import QtQuick
import Tavirol

// The map behind the home tab's content (and on the onboarding's own page): the word-lands
// map when it is on and the pair's map has words, else the universe map; nothing while the
// map loads. Another pair's map starts the lands map afresh (camera, selection, flight).
Item {
    id: mapView
    objectName: "wordMapView"
    property bool showTopFade: true
    property int introDurationMs: 2000
    property real searchTopInset: 0

    WordMapViewModel { id: viewModel }

    Loader {
        id: shown
        objectName: "wordMapShown"
        anchors.fill: parent
        active: viewModel.mode !== "loading"
        sourceComponent: viewModel.mode === "lands" ? landsMap : universeMap
    }

    // The maps need their settings before they complete (the lands map places its camera
    // and starts its opening flight then), so they read the file's ids at creation.
    // qmllint disable unqualified
    Component {
        id: landsMap
        WordLandsMap {
            view: viewModel
            showTopFade: mapView.showTopFade
            introDurationMs: mapView.introDurationMs
            searchTopInset: mapView.searchTopInset
        }
    }
    Component {
        id: universeMap
        WordUniverseMap {
            showTopFade: mapView.showTopFade
            introDuration: mapView.introDurationMs
            topInset: mapView.searchTopInset
        }
    }
    // qmllint enable unqualified
}
