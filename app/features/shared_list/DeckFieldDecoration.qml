import QtQuick
import Tavirol

// The look of a deck's name and description fields: filled in the surface-container colour,
// corner radius 16, a 1-point outline (primary and 1.5 points when focused; the error
// colour while an error shows, 1.5 points when focused too).
Rectangle {
    id: decoration
    property bool focused: false
    property bool hasError: false
    property bool enabledField: true
    radius: 16
    color: Theme.colors.surfaceContainerHighest
    opacity: decoration.enabledField ? 1 : 0.6
    border.width: decoration.focused ? 1.5 : 1
    border.color: decoration.hasError ? Theme.colors.error
                  : decoration.focused ? Theme.colors.primary : Theme.colors.outline
}
