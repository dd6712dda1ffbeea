import QtQuick
import Tavirol

// The create button above the recordings: a framed primary button that opens the sheet of
// the two kinds of recording.
Rectangle {
    id: frame
    objectName: "creatingRecordingWidget"
    property RecordingsViewModel view: null
    implicitWidth: 358
    implicitHeight: button.implicitHeight + 16
    radius: 24
    color: "transparent"
    border.width: 1
    border.color: Theme.colors.secondaryContainer

    AppButton {
        id: button
        objectName: "createRecordingButton"
        x: 8
        y: 8
        width: parent.width - 16
        presets: ["filledPrimary", "minimumSize:64"]
        text: "+  " + I18n.t("recordings_page.create")
        onClicked: {
            AppHaptics.lightImpact();
            AppNavigation.openSheet(Qt.resolvedUrl("RecordingCreateModal.qml"), {view: frame.view}, "recordingCreate", "dynamic",
                                    {padding: 16, bottomPadding: 40});
        }
    }
}
