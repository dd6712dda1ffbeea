import QtQuick
import Tavirol

// The sheet of the two kinds of recording: a story or an audio list, then a line about
// listening. A card closes the sheet and opens the create screen.
Column {
    id: sheet
    objectName: "recordingCreateModal"
    property RecordingsViewModel view: null
    property int sheetKey: 0
    width: parent ? parent.width : 390
    spacing: 16

    function choose(type: string) {
        AppHaptics.lightImpact();
        AppNavigation.closeSheet(sheet.sheetKey);
        if (sheet.view)
            sheet.view.startCreate(type);
    }

    HighlightWrapper {
        width: sheet.width
        height: storyCard.implicitHeight
        widgets: ["createStoryWidget"]
        startScale: 0.97
        endScale: 1.01
        RecordingCreateCard {
            id: storyCard
            objectName: "sheetStoryCard"
            width: parent.width
            picture: "audioCreateStory"
            title: I18n.t("recordings_page.createRecordingModal.createStory.title")
            description: I18n.t("recordings_page.createRecordingModal.createStory.description")
            onTapped: sheet.choose("story")
        }
    }
    HighlightWrapper {
        width: sheet.width
        height: listCard.implicitHeight
        widgets: ["createAudioListWidget"]
        startScale: 0.97
        endScale: 1.01
        RecordingCreateCard {
            id: listCard
            objectName: "sheetListCard"
            width: parent.width
            picture: "audioCreateList"
            title: I18n.t("recordings_page.createRecordingModal.createList.title")
            description: I18n.t("recordings_page.createRecordingModal.createList.description")
            onTapped: sheet.choose("list")
        }
    }
    Text {
        width: sheet.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: I18n.t("recordings_page.createRecordingModal.description")
        font: Theme.texts.bodyMedium.font
        color: Theme.colors.onSurfaceVariant
    }
}
