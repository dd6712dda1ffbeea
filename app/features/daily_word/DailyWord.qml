import QtQuick
import Tavirol

// The word of the day with its title: a skeleton while the day's word loads, nothing when
// there is none, the card when there is one.
Column {
    id: daily
    objectName: "dailyWord"
    property DailyWordViewModel model: DailyWordViewModel {}
    visible: daily.model.status !== "none"
    spacing: 12

    // With a word, the title and the card each come in with the staggered entrance, at once.
    readonly property bool entered: daily.model.status === "word"

    Text {
        id: title
        objectName: "dailyWordTitle"
        text: I18n.t("explore_pages.wordOfTheDay.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
        opacity: daily.entered ? titleEntrance.opacity : 1
        transform: daily.entered ? [titleEntrance.translate] : []
        FadeVerticalSlide {
            id: titleEntrance
            objectName: "dailyWordTitleEntrance"
            target: title
            active: daily.entered
        }
    }

    Rectangle {
        objectName: "dailyWordSkeleton"
        visible: daily.model.status === "loading"
        width: daily.width
        height: 104
        radius: 16
        color: "white"
        SoftShadow { anchors.fill: parent; z: -1; radius: 16 }
        ContainerSkeleton { x: 16; y: 16; width: 72; height: 72; cornerRadius: 12; kind: "background" }
        Column {
            x: 100
            y: 24
            spacing: 10
            ContainerSkeleton { width: 120; height: 16; kind: "background" }
            ContainerSkeleton { width: 80; height: 12; kind: "background" }
        }
        ContainerSkeleton { x: parent.width - 56; y: 32; width: 40; height: 40; cornerRadius: 20; kind: "background" }
    }

    DailyWordCard {
        id: card
        visible: daily.model.status === "word"
        width: daily.width
        model: daily.model
        opacity: cardEntrance.opacity
        transform: [cardEntrance.translate]
        FadeVerticalSlide {
            id: cardEntrance
            objectName: "dailyWordCardEntrance"
            target: card
            active: daily.entered
        }
    }
}
