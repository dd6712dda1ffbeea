import QtQuick
import Tavirol

// An icon of the assets (an AssetIconPath member name) centred in a filled circle of the
// given diameter: the circle in `circleColor` (the on-surface colour at 4 % by default), the
// icon tinted with `color` (the on-surface colour by default), at the size its name ends with.
Rectangle {
    id: circle
    objectName: "iconInCircle"
    required property string icon
    property real size: 40
    property color circleColor: Theme.withOpacity(Theme.colors.onSurface, 0.04)
    // the icon's colour
    property color iconColor: Theme.colors.onSurface
    // the icon's own size: the number its member name ends with (24 for "info24")
    property real iconSize: {
        const digits = /(\d+)$/.exec(circle.icon)
        return digits ? Number(digits[1]) : circle.size / 2
    }
    width: size
    height: size
    radius: size / 2
    color: circleColor

    TintedIcon {
        objectName: "iconInCircleIcon"
        anchors.centerIn: parent
        width: circle.iconSize
        height: circle.iconSize
        source: Assets.icon(circle.icon)
        color: circle.iconColor
    }
}
