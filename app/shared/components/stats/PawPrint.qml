import QtQuick
import Tavirol

// A paw print in its colour, drawn in a 24 × 24 design box scaled to its size.
StageGlyph {
    objectName: "pawPrint"
    kind: StageGlyph.Paw
    implicitWidth: 24
    implicitHeight: 24
}
