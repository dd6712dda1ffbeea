import QtQuick
import Tavirol

// The fly-out of an exercise card after a finished answer, given as the card's transform:
// off to the right and a little up, to 1.8 and -0.1 of the card's own size over 300 ms,
// while the card fades from 1 to 0.4 over 220 ms; both start together, both ease in and out
// (cubic). Setting `leaving` starts it; clearing it puts the card back at once.
Translate {
    id: exit
    required property Item card
    property bool leaving: false

    property ParallelAnimation motion: ParallelAnimation {
        NumberAnimation { target: exit; property: "x"; from: 0; to: exit.card.width * 1.8; duration: 300; easing.type: Easing.InOutCubic }
        NumberAnimation { target: exit; property: "y"; from: 0; to: -exit.card.height * 0.1; duration: 300; easing.type: Easing.InOutCubic }
        NumberAnimation { target: exit.card; property: "opacity"; from: 1; to: 0.4; duration: 220; easing.type: Easing.InOutCubic }
    }

    onLeavingChanged: {
        exit.motion.stop();
        if (exit.leaving && !Motion.reduced) {
            exit.motion.start();
            return;
        }
        exit.x = exit.leaving ? exit.card.width * 1.8 : 0;
        exit.y = exit.leaving ? -exit.card.height * 0.1 : 0;
        exit.card.opacity = exit.leaving ? 0.4 : 1;
    }
}
