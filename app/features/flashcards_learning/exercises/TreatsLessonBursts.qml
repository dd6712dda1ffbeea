pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The treat badges over the stack, a little above its middle; each pops up, holds and flies
// away (only fades under reduced motion), then removes itself.
Item {
    id: bursts
    objectName: "treatsLessonBursts"
    readonly property TreatsLessonBurstsModel model: vm

    TreatsLessonBurstsModel { id: vm }

    Repeater {
        model: vm.bursts
        delegate: TreatBurstBadge {
            required property var modelData
            x: (bursts.width - width) / 2
            y: bursts.height * 0.325 - height / 2
            amount: modelData.amount
            onDone: vm.burstDone(modelData.id)
        }
    }
}
