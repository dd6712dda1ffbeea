import QtQuick
import Tavirol

// The staggered entrance of an entry: a fade from the theme's start opacity to 1 and a slide
// from a tenth of the entry's height above its place to rest, both after
// Theme.entryDelay(index, delayMultiplier) milliseconds. The entry binds to it:
//
//   Text {
//       id: title
//       opacity: titleEntrance.opacity
//       transform: [titleEntrance.translate]
//       FadeVerticalSlide { id: titleEntrance; target: title; index: 2 }
//   }
//
// It starts when it is made, or, with `active` bound, each time `active` turns true; before
// that the entry waits unseen at its start. With reduced motion the entry is at rest at once.
// `slideFrom` (a fraction of the entry's height, negative above) and `duration` let a view
// with an entrance of its own keep the same timing.
QtObject {
    id: entrance
    required property Item target
    property int index: 0
    property int delayMultiplier: 200
    property bool active: true
    property int duration: 300
    property real slideFrom: Theme.entrySlideFrom
    readonly property int delay: Theme.entryDelay(entrance.index, entrance.delayMultiplier)
    // 0 at the start, 1 at rest.
    property real progress: Motion.reduced ? 1 : 0
    readonly property bool entering: motion.running
    readonly property real opacity: Theme.entryFromOpacity + (1 - Theme.entryFromOpacity) * entrance.progress
    readonly property Translate translate: Translate {
        y: entrance.target ? entrance.slideFrom * entrance.target.height * (1 - entrance.progress) : 0
    }

    function start() {
        motion.stop();
        if (Motion.reduced) {
            entrance.progress = 1;
            return;
        }
        entrance.progress = 0;
        motion.start();
    }

    onActiveChanged: if (entrance.active) entrance.start()
    Component.onCompleted: if (entrance.active) entrance.start()

    readonly property SequentialAnimation animation: SequentialAnimation {
        id: motion
        PauseAnimation { duration: entrance.delay }
        NumberAnimation {
            target: entrance
            property: "progress"
            to: 1
            duration: entrance.duration
            easing.type: Easing.OutCubic
        }
    }
}
