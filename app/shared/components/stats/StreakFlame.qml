import QtQuick
import Tavirol

// The streak flame, filled with its light orange gradient, in the full size of its box.
StageGlyph {
    objectName: "streakFlame"
    kind: StageGlyph.Flame
    implicitWidth: 24
    implicitHeight: 30
}
