import QtQuick
import Qt.labs.lottieqt
import Tavirol

// The moving icon of the playback tab: the player animation (surface or primary variant)
// drawn 40 × 41.92, centred and cropped to 32 × 32. It loops while `playing`, stops where
// it is when playing ends, and shows its last frame still when created while not playing.
Item {
    id: icon
    objectName: "playerIcon"
    property bool playing: false
    property string variant: "surface"   // "surface" or "primary"
    implicitWidth: 32
    implicitHeight: 32
    clip: true

    LottieAnimation {
        id: animation
        objectName: "playerIconAnimation"
        anchors.centerIn: parent
        width: 40
        height: 41.92
        source: Assets.lottie(icon.variant === "primary" ? "audioPlayerPrimary" : "audioPlayer")
        loops: LottieAnimation.Infinite
        autoPlay: false
        onStatusChanged: {
            if (animation.status !== LottieAnimation.Ready)
                return;
            if (icon.playing)
                animation.play();
            else
                animation.gotoAndStop(animation.endFrame);
        }
    }
    onPlayingChanged: {
        if (animation.status !== LottieAnimation.Ready)
            return;
        if (icon.playing)
            animation.play();
        else
            animation.pause();
    }
}
