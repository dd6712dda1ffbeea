import QtQuick
import Qt.labs.lottieqt
import Tavirol

// Fills its space with the colour at 80 % and plays the loading animation in the centre.
Rectangle {
    id: loading
    objectName: "loading"
    property color backgroundColor: Theme.colors.surface
    property real size: 200
    color: Theme.withOpacity(backgroundColor, 0.8)

    LottieAnimation {
        objectName: "loadingAnimation"
        anchors.centerIn: parent
        // drawn on a 100 x 100 canvas, scaled to the size
        width: 100
        height: 100
        scale: loading.size / 100
        source: Assets.lottie("loading")
        loops: LottieAnimation.Infinite
        autoPlay: true
    }
}
