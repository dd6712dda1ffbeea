pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// The easter-egg layer over a screen: one mascot peek for each active egg; each removes
// its egg when it has left again. Nothing is shown while no egg is active.
Item {
    id: eggsLayer
    objectName: "easterEggsWrapper"
    property int slideMs: 350

    Repeater {
        model: EasterEggs.eggs
        delegate: EasterEggMascotTap {
            id: egg
            required property int key
            slideMs: eggsLayer.slideMs
            onFinished: EasterEggs.onEggAnimationComplete(egg.key)
        }
    }
}
