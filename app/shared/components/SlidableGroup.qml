import QtQuick

// Keeps at most one SlidableWrapper swiped open. Rows that name this group as their `group`
// close the open one when they start to open or are pressed; laid under the rows (anchors
// fill, declared before them), the group also closes it on a press anywhere else.
MouseArea {
    id: group
    objectName: "slidableGroup"
    // The row swiped (partly) open; null when all are closed.
    property var openRow: null
    enabled: group.openRow !== null

    // Called by a row being swiped open: the previously open row closes.
    function opening(row) {
        if (group.openRow === row)
            return;
        const previous = group.openRow;
        group.openRow = row;
        if (previous)
            previous.close();
    }
    // Called by a row back at 0.
    function closed(row) {
        if (group.openRow === row)
            group.openRow = null;
    }
    // Called by a row that is pressed: another open row closes.
    function pressedOn(row) {
        if (group.openRow && group.openRow !== row)
            group.openRow.close();
    }

    onPressed: group.openRow.close()
}
