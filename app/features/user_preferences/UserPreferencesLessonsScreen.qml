import QtQuick
import Tavirol

// The lessons page: spaced repetition, the recommended order and the lesson size.
UserPreferencesPage {
    id: page
    objectName: "userPreferencesLessonsScreen"
    title: I18n.t("userPreferences.menu.lessons")

    LessonFlowSectionModel { id: flow }
    SessionSizeSelectorModel { id: sizeModel }

    SettingsBox {
        UserPreferencesTile {
            objectName: "spacedRepetitionTile"
            title: I18n.t("learning_pages.settings.sections.deckFilling.spacedRepetition")
            description: I18n.t("userPreferences.flashcards.spacedRepetitionDescription")
            value: flow.spacedRepetition
            divider: true
            onTapped: flow.toggleSpacedRepetition()
        }
        UserPreferencesTile {
            objectName: "recommendedOrderTile"
            title: I18n.t("userPreferences.flashcards.recommendedOrder")
            value: flow.recommendedOrder
            divider: true
            onTapped: flow.toggleRecommendedOrder()
        }
        UserPreferencesTile {
            objectName: "unlimitedTile"
            title: I18n.t("userPreferences.flashcards.sessionSize.enableNoLimit")
            description: I18n.t("userPreferences.flashcards.sessionSize.enableNoLimitDescription")
            value: sizeModel.unlimited
            onTapped: sizeModel.toggleUnlimited()
        }
    }
    Column {
        objectName: "sessionSizeSelector"
        visible: !sizeModel.unlimited
        width: page.width - 2 * Theme.sizes.screenPaddingHorizontal
        spacing: 8
        Text {
            text: I18n.t("userPreferences.flashcards.sessionSize.title")
            font: Theme.texts.titleSmall.font
            color: Theme.colors.onSurfaceVariant
        }
        SettingsStepper {
            objectName: "sessionSizeStepper"
            label: I18n.plural("userPreferences.flashcards.sessionSize.buttonLabel", sizeModel.size, [String(sizeModel.size)])
            minusDimmed: sizeModel.minusDimmed
            plusDimmed: sizeModel.plusDimmed
            onMinusTapped: sizeModel.minus()
            onPlusTapped: sizeModel.plus()
        }
    }
}
