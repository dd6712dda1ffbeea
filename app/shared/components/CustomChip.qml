import QtQuick
import Tavirol

// A chip: its content on a light fill (on-surface at 6 %), 12 inside at the sides and 8
// above and below.
Rectangle {
    id: chip
    objectName: "customChip"
    default property alias content: inner.data
    radius: 12
    color: Theme.withOpacity(Theme.colors.onSurface, 0.06)
    implicitWidth: inner.childrenRect.width + 24
    implicitHeight: inner.childrenRect.height + 16

    Item {
        id: inner
        x: 12
        y: 8
        width: chip.width - 24
        height: chip.height - 16
    }
}
