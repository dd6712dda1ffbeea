#include "features/flashcards_learning_settings/settings_learning_group.h"

#include "services/logger/logger_service.h"
#include "shared/managers/learning_manager_helper.h"
#include "shared/services/user_preference_service.h"

namespace tavirol {

SettingsLearningGroupModel::SettingsLearningGroupModel(QObject* parent) : QObject(parent) {
    // Built by QML: preferences that cannot start leave the defaults on show.
    try {
        connect(&userPreferencesPod(), &UserPreferenceService::changed, this, &SettingsLearningGroupModel::changed);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("SettingsLearningGroup")).error(QStringLiteral("Preferences unavailable"), LogError(e));
    }
}

bool SettingsLearningGroupModel::unlimited() const {
    try {
        return userPreferencesPod().state().flashcardLearningPreferences.isUnlimitedSession;
    } catch (const std::exception&) {
        return FlashcardLearningPreferences{}.isUnlimitedSession;
    }
}

int SettingsLearningGroupModel::wordsLimit() const {
    std::int64_t limit = FlashcardLearningPreferences{}.sessionWordsLimit;
    try {
        limit = userPreferencesPod().state().flashcardLearningPreferences.sessionWordsLimit;
    } catch (const std::exception&) {
    }
    return static_cast<int>(LearningSessionLimits::clampLimitedLimit(limit));
}

}  // namespace tavirol
