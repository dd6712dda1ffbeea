import QtQuick
import Tavirol

// The title of a statistics card.
Text {
    font.family: Theme.texts.titleMedium.font.family
    font.pixelSize: Theme.texts.titleMedium.font.pixelSize
    font.weight: Font.DemiBold
    color: Theme.colors.onSurface
    wrapMode: Text.Wrap
}
