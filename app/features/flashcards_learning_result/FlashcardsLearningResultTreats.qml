import QtQuick
import Tavirol

// The treats sticker slot of the summary: the sticker when treats are shown and the lesson
// earned some, else nothing.
Item {
    id: slot
    required property FlashcardsLearningResultNotifier notifier
    width: sticker.visible ? sticker.width : 0
    height: sticker.visible ? sticker.height : 0

    TreatsSticker {
        id: sticker
        objectName: "treatsSticker"
        visible: slot.notifier.treatsShown
        notifier: slot.notifier
    }
}
