import QtQuick
import Tavirol

// The loader while a recording is made: the filling pie and the title on the primary
// colour. Back does nothing here; the loader leaves by itself.
Rectangle {
    id: screen
    objectName: "createRecordingLoaderScreen"
    color: Theme.colors.primary
    // The page stack asks for these: no back swipe, and Escape finds this inert back action.
    readonly property bool refusesBackSwipe: true

    CreateRecordingLoaderViewModel { id: loader }

    Item {
        // Escape's back action: nothing.
        readonly property bool isBackAction: true
        function trigger() {}
        width: 1
        height: 1
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 60
        CircularProgressPainter {
            objectName: "createRecordingProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 252
            height: 252
            color: "#5976E8"
            progress: loader.progress
        }
        Text {
            objectName: "createRecordingTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: loader.title
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: "#5976E8"
        }
    }
    Component.onCompleted: loader.start()
}
