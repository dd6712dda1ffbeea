import QtQuick
import Tavirol

// The three listening sections: content types, number of plays and the pause between
// spoken items, each saved at once.
Column {
    id: sections
    objectName: "userPreferencesListeningSections"
    spacing: 32

    ListeningSectionsModel { id: listening }

    Section {
        objectName: "recordingContentTypes"
        width: sections.width
        title: I18n.t("userPreferences.recordings.contentTypes.title")
        SettingsBox {
            UserPreferencesTile {
                objectName: "playTermTile"
                title: I18n.t("audio_list_settings.studied_terms")
                value: listening.playTerm
                divider: true
                onTapped: listening.toggleContent("term")
            }
            UserPreferencesTile {
                objectName: "playTranslationTile"
                title: I18n.t("audio_list_settings.translation")
                value: listening.playTranslation
                divider: true
                onTapped: listening.toggleContent("translation")
            }
            UserPreferencesTile {
                objectName: "playExampleTile"
                title: I18n.t("audio_list_settings.example")
                value: listening.playExample
                onTapped: listening.toggleContent("example")
            }
        }
    }
    Section {
        objectName: "recordingPlayNumber"
        width: sections.width
        title: I18n.t("userPreferences.recordings.playNumber.title")
        SettingsStepper {
            objectName: "playNumberStepper"
            label: String(listening.repetitionCount)
            minusDimmed: listening.repetitionMinusDimmed
            plusDimmed: listening.repetitionPlusDimmed
            onMinusTapped: listening.minusRepetition()
            onPlusTapped: listening.plusRepetition()
        }
    }
    Section {
        objectName: "recordingPauseInterval"
        width: sections.width
        title: I18n.t("audio_list_settings.speech_break_interval")
        SettingsStepper {
            objectName: "pauseStepper"
            label: I18n.tArgs("userPreferences.recordings.pauseInterval", [listening.pauseText])
            minusDimmed: listening.pauseMinusDimmed
            plusDimmed: listening.pausePlusDimmed
            onMinusTapped: listening.minusPause()
            onPlusTapped: listening.plusPause()
        }
    }
}
