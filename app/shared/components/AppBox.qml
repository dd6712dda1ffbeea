import QtQuick
import Tavirol

// A box drawn from the theme's box presets: `presets` are merged in order (the later one
// wins), then `color`, `radius` and the border given here win over them.
//
//   AppBox { presets: ["shadowZ2"]; color: Theme.colors.surface; radius: 32 }
//
// The shadow lies under the box, outside it; the box's children draw over it.
Rectangle {
    id: box
    property var presets: ["shadowZ2"]
    readonly property boxDecorationValue decoration: Theme.boxDecoration(box.presets)
    color: box.decoration.color
    radius: box.decoration.radius
    border.color: box.decoration.borderColor
    border.width: box.decoration.borderWidth

    SoftShadow {
        objectName: "appBoxShadow"
        visible: box.decoration.hasShadow
        z: -1
        x: -box.decoration.shadowSpread
        y: -box.decoration.shadowSpread
        width: box.width + 2 * box.decoration.shadowSpread
        height: box.height + 2 * box.decoration.shadowSpread
        radius: box.radius + box.decoration.shadowSpread
        color: box.decoration.shadowColor
        offsetX: box.decoration.shadowOffsetX
        offsetY: box.decoration.shadowOffsetY
        blur: box.decoration.shadowBlur
    }
}
