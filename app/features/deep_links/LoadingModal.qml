pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// The loading sheet of a link: the shared loading animation with "Loading" while its
// request runs, the error content when it failed, nothing otherwise.
Item {
    id: sheet
    objectName: "loadingModal"
    required property LoadingModalState state
    width: parent ? parent.width : 390
    implicitHeight: sheet.state.error ? error.implicitHeight : (sheet.state.loading ? busy.implicitHeight : 0)

    Component.onCompleted: sheet.state.start()

    Column {
        id: busy
        objectName: "loadingModalBusy"
        visible: sheet.state.loading && !sheet.state.error
        width: sheet.width
        topPadding: 32
        bottomPadding: 48
        spacing: 12
        Loading {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            size: 96
        }
        Text {
            objectName: "loadingModalText"
            width: sheet.width
            text: sheet.state.loadingText
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
        }
    }
    ErrorContent {
        id: error
        visible: sheet.state.error
        width: sheet.width
        title: sheet.state.errorTitle
        description: sheet.state.errorDescription
        buttonText: sheet.state.errorButtonText
        image: sheet.state.errorImage
        hasAction: true
        onAction: sheet.state.runAction()
    }
}
