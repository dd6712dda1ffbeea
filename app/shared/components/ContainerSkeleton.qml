import QtQuick
import Tavirol

// A rounded placeholder box with a repeating shimmer. `kind` is "surface" or "background".
Rectangle {
    id: box
    objectName: "containerSkeleton"
    property string kind: "surface"
    property real cornerRadius: 8
    readonly property color fill: kind === "background" ? Theme.colors.surfaceContainerHighest : Theme.colors.surface
    readonly property color shimmer: Theme.withOpacity(Theme.colors.onSurface, 0.05)
    property real phase
    implicitWidth: 120
    implicitHeight: 24
    radius: cornerRadius
    color: fill
    clip: true

    Rectangle {
        width: box.width
        height: box.height
        x: -box.width + 2 * box.width * box.phase
        radius: box.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: box.shimmer }
            GradientStop { position: 0.5; color: Theme.withOpacity(box.fill, 0.1) }
            GradientStop { position: 1.0; color: box.shimmer }
        }
    }

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1500
        easing.type: Easing.OutCubic
        loops: Animation.Infinite
        running: box.visible
    }
}
