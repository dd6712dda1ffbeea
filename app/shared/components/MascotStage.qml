import QtQuick
import Tavirol

// The stage of an animated illustration: its pieces are laid out in the design size and
// the whole is scaled to fit, keeping the aspect ratio. One looping clock of 48 s
// (`clock`, 0...1) drives every effect; it runs only while some part of the stage is on
// screen and the platform does not ask for reduced motion, and stops where it stands.
Item {
    id: stage
    objectName: "mascotStage"
    property size designSize: Qt.size(300, 300)
    default property alias layers: design.data
    // Where the clock starts (0...1); the clock then runs on from there.
    property real startAt: 0
    property real progress: 0
    readonly property real clock: (startAt + progress) % 1
    readonly property bool onScreen: detector.isShown
    readonly property bool animate: onScreen && !Motion.reduced
    implicitWidth: designSize.width
    implicitHeight: designSize.height

    VisibilityDetector {
        id: detector
        anchors.fill: parent
        threshold: 0
    }

    Item {
        id: design
        objectName: "stageDesign"
        anchors.centerIn: parent
        width: stage.designSize.width
        height: stage.designSize.height
        scale: Math.min(stage.width / Math.max(1, stage.designSize.width),
                        stage.height / Math.max(1, stage.designSize.height))
    }

    NumberAnimation {
        id: loop
        objectName: "stageClock"
        target: stage
        property: "progress"
        from: 0
        to: 1
        duration: 48000
        loops: Animation.Infinite
        running: true
        paused: !stage.animate
    }
}
