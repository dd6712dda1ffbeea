pragma ComponentBehavior: Bound

import QtQuick
import Tavirol

// Nine placeholder squares in the grid's three-column layout.
Grid {
    id: skeleton
    objectName: "pickTermsSkeleton"
    property real cellSide: 0
    columns: 3
    spacing: 8
    Repeater {
        model: 9
        ContainerSkeleton {
            width: skeleton.cellSide
            height: skeleton.cellSide
            cornerRadius: 16
            kind: "background"
        }
    }
}
