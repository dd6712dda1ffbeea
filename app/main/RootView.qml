import QtQuick

// The root view. Until the router is mounted it shows the loading page.
Rectangle {
    id: root
    objectName: "rootView"
    width: 390
    height: 844
    color: "#ffffff"

    LoadingPage {
        anchors.fill: parent
    }
}
