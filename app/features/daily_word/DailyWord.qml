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

    // With a word, the title and the card come in together: a fade and a short slide down
    // from a tenth of their height above.
    readonly property bool entered: daily.model.status === "word"
    property real entrance: Motion.reduced ? 1 : 0
    NumberAnimation {
        id: entering
        target: daily
        property: "entrance"
        from: 0
        to: 1
        duration: 300
        easing.type: Easing.OutCubic
    }
    onEnteredChanged: {
        if (daily.entered && !Motion.reduced)
            entering.restart();
    }

    Text {
        id: title
        objectName: "dailyWordTitle"
        text: I18n.t("explore_pages.wordOfTheDay.title")
        font: Theme.texts.titleLarge.font
        color: Theme.colors.onSurface
        opacity: daily.model.status === "word" ? daily.entrance : 1
        transform: Translate { y: daily.model.status === "word" ? -0.1 * (1 - daily.entrance) * title.height : 0 }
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
        opacity: daily.entrance
        transform: Translate { y: -0.1 * (1 - daily.entrance) * card.height }
    }
}
