import QtQuick
import Qt.labs.lottieqt
import Tavirol

// The top layer of the root view where a flight of treats is drawn: one frame animation
// moves the flight on; the stars in the air are where TreatsFlyOverlay computes them, and
// the burst plays at the target once every star has landed. It takes no touches.
Item {
    id: layer
    objectName: "treatsFlightLayer"
    anchors.fill: parent
    visible: TreatsFlyOverlay.flying
    enabled: false

    FrameAnimation {
        running: TreatsFlyOverlay.flying
        onTriggered: TreatsFlyOverlay.advance(frameTime * 1000)
    }
    Repeater {
        model: TreatsFlyOverlay.stars
        delegate: ImageAsset {
            required property var modelData
            objectName: "treatsFlyingStar"
            width: 30
            height: 30
            x: modelData.x - 15
            y: modelData.y - 15
            scale: modelData.scale
            rotation: modelData.rotation
            source: Assets.icon("treatStar24")
        }
    }
    // The burst's component stays unbound: the loader makes it when a flight lands, which
    // a bound component refuses outside the context it was made in.
    Loader {
        objectName: "treatsFlightBurst"
        active: TreatsFlyOverlay.burst
        x: TreatsFlyOverlay.end.x - 40
        y: TreatsFlyOverlay.end.y - 40
        width: 80
        height: 80
        sourceComponent: LottieAnimation {
            width: 80
            height: 80
            source: Assets.lottie("treatBurst")
            loops: 1
            autoPlay: true
        }
    }
}
