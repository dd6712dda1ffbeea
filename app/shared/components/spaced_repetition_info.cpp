#include "shared/components/spaced_repetition_info.h"

#include "services/logger/logger_service.h"
#include "shared/services/user_preference_service.h"

namespace tavirol {

namespace {
QCoro::Task<void> toggle() {
    try {
        auto saving = userPreferencesPod().toggleSpacedRepetition();
        co_await saving;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("SpacedRepetitionInfo")).error(QStringLiteral("Failed to switch spaced repetition"), LogError(e));
    }
}
}  // namespace

SpacedRepetitionInfoModel::SpacedRepetitionInfoModel(QObject* parent) : QObject(parent) {
    connect(&userPreferencesPod(), &UserPreferenceService::changed, this, &SpacedRepetitionInfoModel::changed);
}

bool SpacedRepetitionInfoModel::enabled() const {
    return userPreferencesPod().state().flashcardLearningPreferences.deckFillingMode ==
           FlashcardLearningDeckFillingMode::spacedRepetition;
}

void SpacedRepetitionInfoModel::turnOn() {
    if (enabled()) return;
    [[maybe_unused]] QCoro::Task<void> saving = toggle();
}

}  // namespace tavirol
