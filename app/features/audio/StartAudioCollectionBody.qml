import QtQuick
import Tavirol

// The invitation and the two cards: a story or an audio list.
Column {
    id: body
    required property RecordingsViewModel view
    spacing: 0

    Item { width: 1; height: 100 }
    Text {
        objectName: "startAudioCollectionTitle"
        width: parent.width - 48
        x: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: I18n.t("recordings_page.startYourAudioCollection")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
    }
    Item { width: 1; height: 32 }
    HighlightWrapper {
        x: 16
        width: parent.width - 32
        height: storyCard.implicitHeight
        widgets: ["createStoryWidget"]
        startScale: 0.97
        endScale: 1.01
        RecordingCreateCard {
            id: storyCard
            objectName: "startStoryCard"
            width: parent.width
            picture: "audioCreateStory"
            title: I18n.t("recordings_page.createStory.title")
            description: I18n.t("recordings_page.createStory.description")
            onTapped: {
                AppHaptics.lightImpact();
                body.view.startCreate("story");
            }
        }
    }
    Item { width: 1; height: 16 }
    HighlightWrapper {
        x: 16
        width: parent.width - 32
        height: listCard.implicitHeight
        widgets: ["createAudioListWidget"]
        startScale: 0.97
        endScale: 1.01
        RecordingCreateCard {
            id: listCard
            objectName: "startListCard"
            width: parent.width
            picture: "audioCreateList"
            title: I18n.t("recordings_page.createList.title")
            description: I18n.t("recordings_page.createList.description")
            onTapped: {
                AppHaptics.lightImpact();
                body.view.startCreate("list");
            }
        }
    }
    Item { width: 1; height: 32 }
}
