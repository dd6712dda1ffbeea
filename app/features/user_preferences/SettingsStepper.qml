import QtQuick
import Tavirol

// A row of a round minus button, a centred label and a round plus button. A button's mark is
// dimmed to 20 % at its end of the range; the model decides what a tap at the end does.
Item {
    id: stepper
    property string label
    property bool minusDimmed: false
    property bool plusDimmed: false
    signal minusTapped()
    signal plusTapped()
    width: parent ? parent.width : 0
    height: 64

    component RoundButton: Rectangle {
        id: round
        property bool plus: false
        property bool dimmed: false
        signal tapped()
        width: 48
        height: 48
        radius: 24
        color: Theme.colors.surface
        border.color: Theme.colors.outlineVariant
        border.width: 1
        Item {
            anchors.centerIn: parent
            width: 18
            height: 18
            opacity: round.dimmed ? 0.2 : 1
            Rectangle { anchors.centerIn: parent; width: 18; height: 2.5; radius: 1; color: Theme.colors.onSurface }
            Rectangle { visible: round.plus; anchors.centerIn: parent; width: 2.5; height: 18; radius: 1; color: Theme.colors.onSurface }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: round.tapped()
        }
    }

    RoundButton {
        objectName: "stepperMinus"
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        dimmed: stepper.minusDimmed
        onTapped: stepper.minusTapped()
    }
    Text {
        objectName: "stepperLabel"
        anchors.centerIn: parent
        text: stepper.label
        font: Theme.texts.titleMedium.font
        color: Theme.colors.onSurface
    }
    RoundButton {
        objectName: "stepperPlus"
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        plus: true
        dimmed: stepper.plusDimmed
        onTapped: stepper.plusTapped()
    }
}
