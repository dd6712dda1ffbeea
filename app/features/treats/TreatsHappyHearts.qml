pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One heart per treat of the daily limit: the first `filled` coral, the rest white, each on
// a faint shadow heart; the last filled one pops while `pop` is between 0 and 1.
Row {
    id: hearts
    objectName: "treatsHappyHearts"
    property int filled: 0
    property int count: 0
    property real pop: 0
    spacing: 4
    height: 44
    Accessible.role: Accessible.StaticText
    Accessible.name: I18n.plural("treats_screen.give_treat.hearts_label", hearts.count, [String(hearts.filled), String(hearts.count)])

    Repeater {
        model: hearts.count
        delegate: Item {
            id: cell
            required property int index
            width: 24
            height: 44
            TreatsHeart {
                anchors.centerIn: parent
                width: 26
                height: 26
                color: "#1A000000"
            }
            TreatsHeart {
                objectName: "treatsHeart_" + cell.index
                anchors.centerIn: parent
                width: 22
                height: 22
                color: cell.index < hearts.filled ? "#FE7254" : "white"
                scale: cell.index === hearts.filled - 1 && hearts.pop > 0 && hearts.pop < 1
                       ? 1 + 0.4 * 4 * hearts.pop * (1 - hearts.pop) : 1
            }
        }
    }
}
