import QtQuick
import Tavirol

// A lesson card that shows one term: a flip card whose front is chosen by the card type and
// whose back shows everything; only the top card has content. It speaks its front when it
// comes on top and each side after a turn (as the preferences allow); a tapped text always
// speaks.
Item {
    id: card
    objectName: "termFlashcard"
    property string termType: "empty"
    property bool isTop: false
    property string text
    property string translation
    property string example
    property string prefix
    property string transcription
    property string category
    property string picture
    property string otherTranslations
    // FlashcardsStackModel::termFaceDetails of the term.
    property var details: ({})
    property bool initialFront: true
    // The placement test of the onboarding shows its examples without underlined words.
    readonly property bool highlightedDescription: AppNavigation.currentRouteName !== "onboardingPlacementTest"
    function tapped(target: string) {
        // The sound-only speaker speaks the side as coming on top does; texts always speak.
        if (target === "side")
            TermCardSpeech.speakSide(card.termType, true);
        else
            TermCardSpeech.speakTap(target);
    }
    signal flipped(bool front)

    readonly property bool frontShows: flip.frontShows
    readonly property string frontFace: !card.isTop ? "back"
        : card.termType === "termFirst" ? "wordFront"
        : card.termType === "translationFirst" ? "translationFront"
        : card.termType === "soundOnly" ? "soundFront" : "back"

    onIsTopChanged: {
        if (card.isTop)
            TermCardSpeech.speakSide(card.termType, true);
    }
    Component.onCompleted: {
        if (card.isTop)
            TermCardSpeech.speakSide(card.termType, true);
    }

    FlipCard {
        id: flip
        anchors.fill: parent
        speed: 200
        side: card.initialFront ? "front" : "back"
        onFlipStarted: AppHaptics.selectionClick()
        onFlipDone: front => {
            card.flipped(front);
            if (card.isTop)
                TermCardSpeech.speakSide(card.termType, front);
        }
        front: DecoratedFlashcard {
            anchors.fill: parent
            shadowOffsetY: card.isTop ? 2 : 4
            TermFlashcardFace {
                anchors.fill: parent
                face: card.frontFace
                empty: !card.isTop || card.termType === "empty"
                title: card.termType === "translationFirst" ? card.translation
                     : card.termType === "termFirst" ? card.text : ""
                prefix: card.termType === "termFirst" ? card.prefix : ""
                category: card.category
                transcription: card.termType === "termFirst" ? card.transcription : ""
                picture: card.termType === "translationFirst" ? card.picture : ""
                details: card.details
                highlightedDescription: card.highlightedDescription
                titleScriptBased: card.termType === "translationFirst" ? card.details.translationScriptBased === true
                                                                       : card.details.textScriptBased === true
                onTapped: target => card.tapped(target)
            }
        }
        back: DecoratedFlashcard {
            anchors.fill: parent
            shadowOffsetY: card.isTop ? 2 : 4
            TermFlashcardFace {
                anchors.fill: parent
                face: "back"
                empty: !card.isTop
                title: card.text
                prefix: card.prefix
                category: card.category
                transcription: card.transcription
                translation: card.translation
                otherTranslations: card.otherTranslations
                example: card.example
                highlightedWord: card.text
                picture: card.picture
                details: card.details
                highlightedDescription: card.highlightedDescription
                titleScriptBased: card.details.textScriptBased === true
                onTapped: target => card.tapped(target)
            }
        }
    }
}
