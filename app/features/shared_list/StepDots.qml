pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The progress of a wizard: one bar per step, marked up to the current one (counted from
// 0); a change of mark fades over 200 ms.
Row {
    id: dots
    property int count: 3
    property int current: 0
    spacing: 6
    Repeater {
        model: dots.count
        delegate: Rectangle {
            id: dot
            required property int index
            objectName: "newDeckStepDot_" + dot.index
            width: 40
            height: 6
            radius: 3
            color: dot.index <= dots.current ? Theme.colors.primary : Theme.colors.outlineVariant
            Behavior on color { ColorAnimation { duration: 200 } }
        }
    }
}
