import QtQuick
import Tavirol

// Where the universe map goes when the word-lands map is off, empty or failed: the map's
// background for now, with the same settings as the lands map.
Rectangle {
    objectName: "wordMapUniverse"
    property bool showTopFade: true
    property int introDurationMs: 2000
    color: Theme.colors.surfaceContainerHighest
}
