import QtQuick
import Tavirol

// One face of a term card: the title (with its prefix), the lexical category, the
// transcription, the translation line, the other translations, the example and the picture,
// each as the face and the lesson preferences allow; the sound-only face shows the speaker.
Item {
    id: face
    objectName: "termFace_" + face.face
    property string face: "back"
    property bool empty: false
    property string title
    property string prefix
    property string category
    property string transcription
    property string translation
    property string otherTranslations
    property string example
    property string highlightedWord
    property string picture
    signal tapped(string target)

    readonly property int prefsRevision: TermCardSpeech.preferencesRevision
    function shows(detail: string): bool {
        return face.prefsRevision >= 0 && TermCardSpeech.showsDetail(face.face, detail);
    }
    readonly property bool pictureShown: !face.empty && face.picture.trim().length > 0 && face.shows("picture")

    WordPictureImage {
        id: picture
        objectName: "termFacePicture"
        visible: face.pictureShown && picture.shown
        source: face.pictureShown ? face.picture : ""
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        height: face.height * 0.28 - 8
    }

    Rectangle {
        objectName: "termFaceSpeaker"
        visible: !face.empty && face.face === "soundFront"
        anchors.centerIn: parent
        width: 136
        height: 136
        radius: 68
        color: Theme.questionable.speakerButtonBackground
        SpeakerGlyph {
            id: speaker
            objectName: "termFaceSpeakerGlyph"
            anchors.centerIn: parent
            width: 72
            height: 72
            // Plays once when the face appears, and again from its start on every tap.
            function play() {
                speakerRun.stop();
                if (Motion.reduced) {
                    speaker.progress = 1;
                    return;
                }
                speakerRun.start();
            }
            NumberAnimation { id: speakerRun; target: speaker; property: "progress"; from: 0; to: 1; duration: 800 }
        }
        onVisibleChanged: if (visible) speaker.play()
        Component.onCompleted: if (visible) speaker.play()
        MouseArea {
            anchors.fill: parent
            onClicked: {
                speaker.play();
                AppHaptics.lightImpact();
                face.tapped("origin");
            }
        }
    }

    Column {
        id: main
        visible: !face.empty && face.face !== "soundFront"
        width: face.width - 32
        x: 16
        y: face.pictureShown ? 24 : Math.max(0, (face.height - main.height) / 2)
        spacing: 8

        Text {
            objectName: "termFaceTitle"
            visible: face.title.length > 0
            width: main.width
            text: (face.prefix.length > 0 ? "(" + face.prefix + ") " : "") + face.title
            font: Theme.texts.displayMedium.font
            renderType: Theme.texts.displayMedium.renderType
            color: Theme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            MouseArea { anchors.fill: parent; onClicked: face.tapped(face.face === "translationFront" ? "translation" : "origin") }
        }
        Text {
            visible: face.category.length > 0 && face.shows("partOfSpeech")
            width: main.width
            text: face.category
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            visible: face.transcription.length > 0 && face.shows("pronunciation")
            width: main.width
            text: face.transcription
            font: Theme.texts.labelLarge.font
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        Text {
            objectName: "termFaceTranslation"
            visible: face.translation.length > 0
            width: main.width
            text: face.translation
            font: Theme.texts.bodyMedium.font
            color: Theme.colors.primary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            MouseArea { anchors.fill: parent; onClicked: face.tapped("translation") }
        }
        Text {
            visible: face.otherTranslations.length > 0 && face.shows("otherTranslations")
            width: main.width
            text: I18n.tArgs("learning_pages.learning.card.alsoTranslations", [face.otherTranslations])
            font: Theme.texts.bodySmall.font
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        HighlightedExampleText {
            objectName: "termFaceExample"
            visible: face.example.trim().length > 0 && face.shows("example")
            width: main.width
            example: face.example
            highlightedWord: face.highlightedWord
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 3
            MouseArea { anchors.fill: parent; onClicked: face.tapped("example") }
        }
    }
}
