import QtQuick
import Tavirol

// A full-screen loading while the application state says so; nothing otherwise.
Item {
    objectName: "globalLoadingHolder"
    visible: AppStateNotifier.isGlobalLoading

    Loading {
        objectName: "globalLoading"
        anchors.fill: parent
        size: 200
    }
}
