pragma ComponentBehavior: Bound
import QtQuick
import Tavirol

// One face of a term card: the memory bar above, the answer chips below, and between them the
// main content (title with its prefix, lexical category, transcription, sounds-like line,
// translation line, other translations, definition, example, its translation, related words
// and collocations) over the picture, each as the face and the lesson preferences allow. The
// content is laid out at the face's full width and shrunk evenly when it is too tall, never
// enlarged. The sound-only face shows the speaker.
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
    // FlashcardsStackModel::termFaceDetails of the term.
    property var details: ({})
    // The example with its words underlined (off on the placement test).
    property bool highlightedDescription: true
    property bool disableAnimation: false
    // Whether the title is written in a language with a script of its own.
    property bool titleScriptBased: false
    // The colour of the card under the face: the picture's rounded corners are drawn in it.
    property color backdrop: Theme.colors.surfaceContainerHighest
    signal tapped(string target)

    readonly property int prefsRevision: TermCardSpeech.preferencesRevision
    function shows(detail: string): bool {
        return face.prefsRevision >= 0 && TermCardSpeech.showsDetail(face.face, detail);
    }
    readonly property bool compact: TermCardSpeech.compactScreen
    readonly property bool content: !face.empty && face.face !== "soundFront"
    readonly property bool informationFace: face.face === "back" || face.face === "addedWord"
    readonly property bool informationShown: face.informationFace && face.details.hasInformation === true
    readonly property bool pictureShown: face.content && face.picture.trim().length > 0 && face.shows("picture")
    readonly property bool memoryBarShown: !face.empty && face.shows("memoryBar")
    // Without counted answers the chips give way to the memory bar.
    readonly property bool statsShown: !face.empty && face.shows("learningStats")
                                       && !(face.memoryBarShown && face.details.countedAnswers !== true)
    readonly property bool exampleShown: face.example.trim().length > 0 && face.shows("example")
    readonly property color muted: Theme.colors.onSurfaceVariant
    readonly property real contentScale: fit.scale

    // Fades in once when first shown.
    opacity: face.disableAnimation || Motion.reduced ? 1 : 0
    NumberAnimation {
        id: fadeIn
        target: face
        property: "opacity"
        from: 0
        to: 1
        duration: 250
        easing.type: Easing.OutCubic
    }
    property bool faded: false
    function startFade() {
        if (face.faded || !face.visible || face.empty)
            return;
        face.faded = true;
        if (face.disableAnimation || Motion.reduced) {
            face.opacity = 1;
            return;
        }
        fadeIn.start();
    }
    onVisibleChanged: face.startFade()
    onEmptyChanged: face.startFade()
    Component.onCompleted: face.startFade()

    TermTileProgress {
        id: memoryBar
        objectName: "termFaceMemoryBar"
        visible: face.memoryBarShown
        x: 24
        y: 20
        width: face.width - 48
        lastReview: face.details.lastReview ?? new Date(NaN)
        nextReview: face.details.nextReview ?? new Date(NaN)
        memoryStability: face.details.memoryStability ?? -1
        isNew: face.details.isNew ?? true
        learned: face.details.learned ?? false
    }

    WordListAnswerStats {
        id: stats
        objectName: "termFaceStats"
        visible: face.statsShown
        x: 16
        width: face.width - 32
        y: face.height - 16 - stats.height
        history: face.details.history ?? ""
        showSuccessRate: true
        showNotPractised: true
    }

    Item {
        id: body
        objectName: "termFaceBody"
        y: face.memoryBarShown ? memoryBar.y + memoryBar.height : 0
        width: face.width
        height: (face.statsShown ? stats.y : face.height) - body.y

        WordPictureImage {
            id: picture
            objectName: "termFacePicture"
            visible: face.pictureShown && picture.shown
            source: face.pictureShown ? face.picture : ""
            x: 8
            width: body.width - 16
            height: Math.max(0, body.height * 0.28 - 8)
            y: body.height - 8 - picture.height
            // Corners rounded 24.
            CornerCover {
                objectName: "termFacePictureCorners"
                anchors.fill: parent
                radius: 24
                color: face.backdrop
            }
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
                    face.tapped("side");
                }
            }
        }

        // The room of the main content: the top 72% (less its padding) over a picture, else
        // all of the body, the content centred.
        Item {
            id: room
            y: face.pictureShown ? 24 : 0
            width: body.width
            height: face.pictureShown ? Math.max(0, body.height * 0.72 - 32) : body.height

            Column {
                id: fit
                objectName: "termFaceContent"
                visible: face.content
                x: 16
                width: room.width - 32
                spacing: 8
                transformOrigin: Item.Top
                scale: fit.implicitHeight > room.height && fit.implicitHeight > 0 ? room.height / fit.implicitHeight : 1
                y: face.pictureShown ? 0 : (room.height - fit.implicitHeight * fit.scale) / 2

                Column {
                    visible: face.title.length > 0
                    width: fit.width
                    spacing: 4
                    Text {
                        id: titleText
                        objectName: "termFaceTitle"
                        readonly property var style: face.compact ? Theme.texts.displaySmall : Theme.texts.displayMedium
                        width: parent.width
                        // The prefix, in parentheses, in the body style before the title.
                        readonly property var prefixStyle: face.compact ? Theme.texts.bodySmall : Theme.texts.bodyMedium
                        readonly property bool prefixed: face.prefix.length > 0
                        function escaped(t: string): string {
                            return t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
                        }
                        textFormat: titleText.prefixed ? Text.RichText : Text.PlainText
                        text: titleText.prefixed
                              ? "<span style=\"font-family:'" + titleText.escaped(titleText.prefixStyle.font.family)
                                + "'; font-size:" + titleText.prefixStyle.font.pixelSize + "px; font-weight:"
                                + titleText.prefixStyle.font.weight + "\">(" + titleText.escaped(face.prefix)
                                + ") </span>" + titleText.escaped(face.title)
                              : face.title
                        // Rich text keeps no line limit of its own: at most three lines show.
                        height: titleText.prefixed ? Math.min(titleText.implicitHeight, 3 * titleLines.height) : titleText.implicitHeight
                        clip: titleText.prefixed
                        FontMetrics { id: titleLines; font: titleText.font }
                        font.family: titleText.style.font.family
                        font.weight: titleText.style.font.weight
                        font.pixelSize: Math.round(titleText.style.font.pixelSize * (face.titleScriptBased ? 0.88 : 1))
                        font.letterSpacing: face.titleScriptBased ? 0 : titleText.style.font.letterSpacing
                        renderType: titleText.style.renderType
                        color: Theme.colors.onSurface
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        MouseArea { anchors.fill: parent; onClicked: face.tapped(face.face === "translationFront" ? "translation" : "origin") }
                    }
                    Text {
                        objectName: "termFaceCategory"
                        visible: face.category.length > 0 && face.shows("partOfSpeech")
                        width: parent.width
                        text: face.category
                        font: face.compact ? Theme.texts.bodySmall.font : Theme.texts.bodyMedium.font
                        color: face.muted
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "termFaceTranscription"
                    visible: face.transcription.length > 0 && face.shows("pronunciation")
                    width: fit.width
                    text: face.transcription
                    font: face.compact ? Theme.texts.labelMedium.font : Theme.texts.labelLarge.font
                    color: face.muted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                SoundsLikeLine {
                    objectName: "termFaceSoundsLike"
                    visible: face.content && face.shows("soundsLike") && soundsLikeShown
                    readonly property bool soundsLikeShown: implicitHeight > 0
                    width: fit.width
                    height: implicitHeight
                    languageCode: face.details.soundsLikeLanguage ?? ""
                    readerLanguageCode: face.details.soundsLikeReader ?? ""
                    term: face.shows("soundsLike") ? (face.details.soundsLikeText ?? "") : ""
                    transcription: face.details.soundsLikeTranscription ?? ""
                    font: face.compact ? Theme.texts.labelMedium.font : Theme.texts.labelLarge.font
                    color: face.muted
                }
                Text {
                    objectName: "termFaceTranslation"
                    visible: face.translation.length > 0
                    width: fit.width
                    text: face.translation
                    font: face.compact ? Theme.texts.bodySmall.font : Theme.texts.bodyMedium.font
                    color: Theme.colors.primary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    MouseArea { anchors.fill: parent; onClicked: face.tapped("translation") }
                }
                Text {
                    objectName: "termFaceOtherTranslations"
                    visible: face.informationShown && face.otherTranslations.length > 0 && face.shows("otherTranslations")
                    width: fit.width
                    text: I18n.tArgs("learning_pages.learning.card.alsoTranslations", [face.otherTranslations])
                    font: Theme.texts.bodySmall.font
                    lineHeight: 1.35
                    color: face.muted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                TermCardLabelledBlock {
                    objectName: "termFaceDefinition"
                    visible: face.informationShown && face.shows("definition") && (face.details.definition ?? "").length > 0
                    width: fit.width
                    label: I18n.t("learning_pages.learning.card.definition")
                    text: face.details.definition ?? ""
                }
                TextHighlightWidget {
                    objectName: "termFaceExample"
                    visible: face.exampleShown && face.highlightedDescription
                    width: fit.width
                    term: face.highlightedWord
                    example: face.highlightedDescription ? face.example : ""
                    font: face.compact ? Theme.texts.bodySmall.font : Theme.texts.bodyMedium.font
                    onTapped: face.tapped("example")
                }
                HighlightedExampleText {
                    objectName: "termFaceExample"
                    visible: face.exampleShown && !face.highlightedDescription
                    width: fit.width
                    example: face.example
                    highlightedWord: face.highlightedWord
                    font: face.compact ? Theme.texts.bodySmall.font : Theme.texts.bodyMedium.font
                    horizontalAlignment: Text.AlignHCenter
                    maximumLineCount: 3
                    MouseArea { anchors.fill: parent; onClicked: face.tapped("example") }
                }
                Text {
                    id: exampleTranslation
                    objectName: "termFaceExampleTranslation"
                    readonly property bool wanted: face.informationShown && face.exampleShown && face.shows("exampleTranslation")
                    visible: exampleTranslation.wanted && translationOfExample.text.length > 0
                    width: fit.width
                    text: translationOfExample.text
                    font: Theme.texts.bodySmall.font
                    lineHeight: 1.35
                    color: face.muted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    LessonExampleTranslationModel {
                        id: translationOfExample
                        source: face.details.exampleSource ?? null
                        active: exampleTranslation.wanted
                    }
                }
                Flow {
                    id: related
                    objectName: "termFaceRelated"
                    readonly property var synonyms: face.details.synonyms ?? []
                    readonly property var antonyms: face.details.antonyms ?? []
                    readonly property var pills: related.synonyms.map(w => ({sign: "= ", word: w}))
                                                 .concat(related.antonyms.map(w => ({sign: "≠ ", word: w})))
                    visible: face.informationShown && face.shows("synonymsAntonyms") && related.pills.length > 0
                    // As wide as its pills (at most the content's width), so that the rows are centred.
                    width: Math.min(fit.width, related.pillsWidth)
                    readonly property real pillsWidth: {
                        let w = 0;
                        for (let i = 0; i < pillRepeater.count; ++i) {
                            const item = pillRepeater.itemAt(i);
                            if (item)
                                w += item.width + (i > 0 ? 6 : 0);
                        }
                        return w;
                    }
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    Repeater {
                        id: pillRepeater
                        model: related.pills
                        delegate: Rectangle {
                            id: pill
                            required property var modelData
                            objectName: "termFaceRelatedPill"
                            readonly property string label: pill.modelData.sign + pill.modelData.word
                            width: pillText.implicitWidth + 20
                            height: pillText.implicitHeight + 6
                            radius: pill.height / 2
                            color: Theme.colors.tertiary
                            Text {
                                id: pillText
                                anchors.centerIn: parent
                                textFormat: Text.StyledText
                                text: "<font color=\"" + face.muted + "\">" + pill.modelData.sign + "</font>"
                                      + pill.modelData.word.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                                font: Theme.texts.bodySmall.font
                                color: Theme.colors.onSurface
                            }
                        }
                    }
                }
                TermCardLabelledBlock {
                    objectName: "termFaceCollocations"
                    visible: face.informationShown && face.shows("collocations") && (face.details.collocations ?? "").length > 0
                    width: fit.width
                    label: I18n.t("learning_pages.learning.card.collocations")
                    text: face.details.collocations ?? ""
                }
            }
        }
    }
}
