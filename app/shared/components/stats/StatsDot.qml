import QtQuick

// A legend marker: a filled circle 9 × 9.
Rectangle {
    objectName: "statsDot"
    width: 9
    height: 9
    radius: 4.5
}
