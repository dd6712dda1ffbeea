import QtQuick
import Tavirol

// The on/off switch. A flip (tap, or a drag across) plays the selection haptic and emits
// `toggled`; the caller computes the new value. A disabled switch shows its value and
// ignores every touch.
Item {
    id: appSwitch
    objectName: "appSwitch"
    property bool value: false
    property bool disabled: false
    property real switchScale: 1
    signal toggled()
    implicitWidth: 51
    implicitHeight: 31
    scale: switchScale

    Rectangle {
        id: track
        objectName: "appSwitchTrack"
        anchors.fill: parent
        radius: height / 2
        color: appSwitch.value
               ? (appSwitch.disabled ? Theme.withOpacity(Theme.colors.primary, 0.5) : Theme.colors.primary)
               : Theme.questionable.switchOffState
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Rectangle {
        objectName: "appSwitchThumb"
        width: 27
        height: 27
        radius: 13.5
        y: 2
        x: appSwitch.value ? appSwitch.width - width - 2 : 2
        color: appSwitch.disabled ? Theme.colors.onPrimary : "white"
        border.color: "#14000000"
        border.width: 0.5
        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: !appSwitch.disabled
        property real pressX: 0
        onPressed: mouse => touch.pressX = mouse.x
        onReleased: mouse => {
            const dragged = Math.abs(mouse.x - touch.pressX) > appSwitch.width / 4;
            const towardsOn = mouse.x > touch.pressX;
            // a drag flips only towards the other side; a tap always flips
            if (!dragged || towardsOn !== appSwitch.value) {
                AppHaptics.selectionClick();
                appSwitch.toggled();
            }
        }
    }
}
