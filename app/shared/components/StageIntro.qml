import QtQuick
import Tavirol

// A one-shot entrance: `progress` runs once from 0 to 1 over `duration` after creation;
// with reduced motion it is 1 from the start and never runs.
QtObject {
    id: intro
    property int duration: 600
    property real progress: Motion.reduced ? 1 : 0
    readonly property bool finished: progress >= 1

    property NumberAnimation run: NumberAnimation {
        target: intro
        property: "progress"
        from: 0
        to: 1
        duration: intro.duration
        running: !Motion.reduced
    }
}
