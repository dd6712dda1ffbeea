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

    Item {
        objectName: "globalErrorHandler"
        anchors.fill: parent
        Item {
            objectName: "localeRebuild"
            anchors.fill: parent
            Item {
                objectName: "sliderTheme"
                anchors.fill: parent
                Item {
                    objectName: "toastHost"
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
