import QtQuick

// The actions at the bottom of a page: a column as small as its content, `gap` between
// neighbours and `bottomInset` below. The page transition carries it as one piece unless
// `flightOff` (the element stays with its page).
Column {
    objectName: "pageBottomActions"
    property real gap: 16
    property real bottomInset: 48
    property bool flightOff: false
    spacing: gap
    bottomPadding: bottomInset
}
