import QtQuick
import Tavirol

// The root view: the application's one light theme around the root navigator's page
// stack. Every page sits inside the wrappers below, outermost first: the global error
// handler, the rebuild on locale change, the slider theme and the toast host.
Rectangle {
    id: root
    objectName: "rootView"
    width: 390
    height: 844
    color: Theme.pageBackground

    // Will hold the global error handler that the start-up installs.
    Item {
        objectName: "globalErrorHandler"
        anchors.fill: parent
        // Rebuilds the pages below when the interface language changes.
        RebuildOnLocaleChange {
            anchors.fill: parent
            // Will give the sliders below the interface kit's slider theme.
            Item {
                objectName: "sliderTheme"
                anchors.fill: parent
                // The toasts over the pages.
                ToastHost {
                    anchors.fill: parent
                    PageStack {
                        objectName: "rootStack"
                        anchors.fill: parent
                        model: AppNavigation.rootPages
                    }
                }
            }
        }
    }
}
