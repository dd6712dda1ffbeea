import QtQuick
import Tavirol

// The sound section: an optional title, the voice row and, when asked, the switches.
Section {
    id: section
    objectName: "userPreferencesSectionAudio"
    property bool showSwitches: true
    property bool showTitle: false
    property bool showTranslationPlayback: false
    title: !showTitle ? "" : (showSwitches ? I18n.t("userPreferences.audio.soundAndVibrationTitle") : I18n.t("userPreferences.audio.title"))

    SoundSectionModel { id: sound }

    SettingsBox {
        UserPreferencesTile {
            objectName: "selectVoiceTile"
            title: I18n.t("userPreferences.audio.selectVoice")
            description: I18n.t("userPreferences.audio.selectVoiceDescription")
            action: "arrow"
            divider: section.showSwitches
            onTapped: sound.openSelectVoice()
        }
        UserPreferencesTile {
            objectName: "soundsTile"
            visible: section.showSwitches
            title: I18n.t("userPreferences.audio.soundPlayback")
            value: sound.sounds
            divider: true
            onTapped: sound.toggleSounds()
        }
        UserPreferencesTile {
            objectName: "translationPlaybackTile"
            visible: section.showSwitches && section.showTranslationPlayback
            title: I18n.t("userPreferences.flashcards.translationPlayback")
            value: sound.playTranslation
            divider: true
            onTapped: sound.togglePlayTranslation()
        }
        UserPreferencesTile {
            objectName: "soundEffectsTile"
            visible: section.showSwitches
            title: I18n.t("userPreferences.audio.soundEffects")
            value: sound.soundEffects
            divider: true
            onTapped: sound.toggleSoundEffects()
        }
        UserPreferencesTile {
            objectName: "vibrationTile"
            visible: section.showSwitches
            title: I18n.t("userPreferences.audio.vibration")
            value: sound.vibration
            onTapped: sound.toggleVibration()
        }
    }
}
