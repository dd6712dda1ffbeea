import QtQuick
import Qt.labs.lottieqt
import Tavirol

// The screen of "/": the loading animation on the primary colour while the one-time
// initialisation runs. The view model starts it after the first frame and removes the
// launch splash once the animation is loaded.
Rectangle {
    id: screen
    objectName: "initialScreen"
    color: Theme.colors.primary

    InitialScreenViewModel { id: viewModel }

    LottieAnimation {
        id: animation
        objectName: "initialScreenAnimation"
        anchors.centerIn: parent
        // drawn on a 100 x 100 canvas, scaled to 162
        width: 100
        height: 100
        scale: 1.62
        source: Assets.lottie("loading")
        loops: LottieAnimation.Infinite
        autoPlay: true
        onStatusChanged: {
            if (animation.status === LottieAnimation.Ready || animation.status === LottieAnimation.Error)
                viewModel.animationLoaded()
        }
    }

    CustomAppBar {
        id: appBar
        objectName: "initialScreenAppBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        showBackButton: false
        bottomBorder: false
        // Set in code: "onPrimary:" would read as a handler of a signal "primary".
        Component.onCompleted: appBar.onPrimary = true
    }

    Component.onCompleted: {
        if (animation.status === LottieAnimation.Ready || animation.status === LottieAnimation.Error)
            viewModel.animationLoaded()
        viewModel.startAfterFirstFrame(screen)
    }
}
