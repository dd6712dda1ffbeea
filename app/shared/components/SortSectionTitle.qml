import QtQuick
import Tavirol

// The title of a group of sort choices: upper case, small, spaced out and muted.
Text {
    property string title
    topPadding: 8
    text: title.toUpperCase()
    font.pixelSize: 12
    font.weight: Font.DemiBold
    font.letterSpacing: 1.0
    color: Theme.colors.onSurfaceVariant
}
