import QtQuick

// The tint behind the stack while the guide swings the card: green from the right, red from
// the left, at |nudge| x 0.7, fading across the screen.
Rectangle {
    id: backdrop
    objectName: "firstLessonGuideBackdrop"
    property real nudge: 0
    readonly property color tint: backdrop.nudge > 0 ? Qt.rgba(0xC1 / 255, 0xF8 / 255, 0xBD / 255, Math.abs(backdrop.nudge) * 0.7)
                                                     : Qt.rgba(1, 0xDA / 255, 0xD2 / 255, Math.abs(backdrop.nudge) * 0.7)
    visible: backdrop.nudge !== 0
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: backdrop.nudge > 0 ? "transparent" : backdrop.tint }
        GradientStop { position: 1; color: backdrop.nudge > 0 ? backdrop.tint : "transparent" }
    }
}
