import QtQuick
import Tavirol

// The root view: the application's one light theme around the root navigator's page
// stack. Every page sits inside the wrappers below, outermost first: the global error
// handler, the rebuild on locale change, the global loading layer, the slider theme and
// the toast host. AppRoot is its C++ side (lifecycle, switches, error handler); the launch
// splash covers everything until the initial screen removes it.
Rectangle {
    id: root
    objectName: "rootView"
    width: 390
    height: 844
    color: Theme.pageBackground

    AppRoot { id: appRoot }

    // The global error handler (installed by AppRoot on this view's engine).
    Item {
        objectName: "globalErrorHandler"
        anchors.fill: parent
        // Rebuilds the pages below when the interface language changes.
        RebuildOnLocaleChange {
            anchors.fill: parent
            GlobalLoadingHandler {
                anchors.fill: parent
                // The slider theme of the sliders drawn on the primary colour.
                GlobalSfHandler {
                    anchors.fill: parent
                    // The toasts over the pages.
                    ToastHost {
                        anchors.fill: parent
                        PageStack {
                            objectName: "rootStack"
                            handlesEscape: true
                            anchors.fill: parent
                            model: AppNavigation.rootPages
                        }
                    }
                }
            }
        }
    }

    // A due notification when the desktop has no notification server.
    LocalNotificationBanner {}

    // Flying treats, above every page and sheet.
    TreatsFlightLayer {}

    // The launch splash: the primary colour until the initial screen's animation is there.
    Rectangle {
        objectName: "launchSplash"
        anchors.fill: parent
        color: Theme.colors.primary
        visible: appRoot.splashVisible
    }
}
