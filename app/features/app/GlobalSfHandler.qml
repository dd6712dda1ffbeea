import QtQuick
import Tavirol

// Gives the sliders drawn on the primary colour below it their theme: active track 4
// high, inactive 2, every part in the on-primary colour with inactive parts at 50 %,
// overlay radius 24, thumb radius 10. A slider reads it through `sliderOnPrimaryTheme`.
Item {
    objectName: "sliderTheme"
    readonly property QtObject sliderOnPrimaryTheme: QtObject {
        readonly property real activeTrackHeight: 4
        readonly property real inactiveTrackHeight: 2
        readonly property color activeColor: Theme.colors.onPrimary
        readonly property color inactiveColor: Theme.withOpacity(Theme.colors.onPrimary, 0.5)
        readonly property real overlayRadius: 24
        readonly property real thumbRadius: 10
    }
}
