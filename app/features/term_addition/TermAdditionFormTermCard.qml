pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One result card of the add-term screen: a term-view card around the result's grid, whose
// add button sits beside the heading (none while the typed text is only looked up). While
// `loading`, a thin moving line runs under the grid; the own-photo switch, when shown, sits
// under that, inside the card.
TermViewCard {
    id: card
    objectName: "termAdditionCard"
    required property TermAdditionCardModel card
    property bool loading: false
    // The switch that gives the term the object photo as its own picture, inside the card.
    property bool showOwnPhotoSwitch: false
    property bool ownPhotoOn: false
    signal ownPhotoSwitched(bool on)
    expanded: true

    Column {
        width: card.width - 24
        spacing: 12

        TermViewGrid {
            width: parent.width
            model: card.card.grid
            Repeater {
                model: card.card.placeholder ? 0 : 1
                delegate: TermInDeckStateButton {
                    objectName: "termAdditionCardAdd"
                    model: card.card.addButton
                }
            }
        }

        Rectangle {
            id: progressTrack
            objectName: "termAdditionCardProgress"
            visible: card.loading
            width: parent.width
            height: 3
            radius: 1.5
            clip: true
            color: Theme.colors.primaryContainer
            Rectangle {
                id: runner
                width: progressTrack.width / 3
                height: parent.height
                radius: parent.radius
                color: Theme.colors.primary
                NumberAnimation on x {
                    running: progressTrack.visible
                    from: -runner.width
                    to: progressTrack.width
                    duration: 1200
                    loops: Animation.Infinite
                }
            }
        }

        TermAdditionOwnPhotoSwitch {
            visible: card.showOwnPhotoSwitch
            width: parent.width
            value: card.ownPhotoOn
            onSwitched: on => card.ownPhotoSwitched(on)
        }
    }
}
