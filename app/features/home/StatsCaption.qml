import QtQuick
import Tavirol

// A caption of a statistics card, in the muted colour.
Text {
    font: Theme.texts.bodySmall.font
    color: "#8C8670"
    wrapMode: Text.Wrap
}
