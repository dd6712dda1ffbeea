import QtQuick
import Tavirol

// Wraps the home content unchanged and checks the streak whenever more than half of it has
// been in view for 900 ms while streak freezes are switched on.
VisibleCheckWidget {
    id: host
    objectName: "streakFreezeHost"
    threshold: 50
    onVisibleReported: hostModel.onScreen = true
    onHiddenReported: hostModel.onScreen = false

    StreakFreezeHostModel { id: hostModel }
}
