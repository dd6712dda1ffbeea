import QtQuick
import Tavirol

// The content glows while the pronunciation of (text, locale) loads or plays.
SpeakingShine {
    id: shine
    property string text
    property string locale
    active: watch.speaking

    SpeechStateWatch {
        id: watch
        text: shine.text
        locale: shine.locale
    }
}
