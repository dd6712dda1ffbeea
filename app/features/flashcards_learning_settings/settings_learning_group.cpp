/*
 * Keeps a copy of two learning preferences and turns it into the flags, number and text that QML
 * shows. take() refreshes the copy at construction and whenever the preference service reports a
 * change, and changed() follows only if either value differs. The getters read the copy and not
 * the service, so a value is as recent as the last take() that succeeded.
 */
#include "features/flashcards_learning_settings/settings_learning_group.h"

#include "core/navigation/app_navigation.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/user_preference_service.h"

namespace tavirol {

namespace {
const DevLogger& learningGroupLog() {
    static const DevLogger log(QStringLiteral("SettingsLearningGroup"));
    return log;
}
}  // namespace

SettingsLearningGroupModel::SettingsLearningGroupModel(QObject* parent) : QObject(parent) {
    // Built by QML: preferences that cannot start leave the defaults on show.
    take();
    // Connected after the first take(), so the comparison starts from stored values. With `this`
    // as the context object, Qt drops the connection when the model is destroyed.
    guarded(learningGroupLog(), QStringLiteral("Following the preferences"), [this] {
        connect(&userPreferencesPod(), &UserPreferenceService::changed, this, [this] {
            // Only the two values the row shows rebuild it.
            const bool u = unlimitedSession_;
            // The old values have to be copied before take() overwrites the members.
            const auto l = limit_;
            take();
            if (u != unlimitedSession_ || l != limit_) emit changed();
        });
    });
}

void SettingsLearningGroupModel::take() {
    guarded(learningGroupLog(), QStringLiteral("Reading the lesson size"), [this] {
        const auto& p = userPreferencesPod().state().flashcardLearningPreferences;
        unlimitedSession_ = p.isUnlimitedSession;
        limit_ = p.sessionWordsLimit;
    });
}

bool SettingsLearningGroupModel::unlimited() const { return unlimitedSession_ || limit_ == 0; }

int SettingsLearningGroupModel::wordsLimit() const { return static_cast<int>(limit_); }

// With (false, 25) the count 25 picks the plural form and "25" fills its placeholder; (true, 25)
// and (false, 0) both give the unlimited text. If translating fails, the result is an empty
// string. Being static, it can format values that are not in this model.
QString SettingsLearningGroupModel::lessonsValueFor(bool unlimitedSession, std::int64_t storedLimit) {
    return guarded(learningGroupLog(), QStringLiteral("Writing the lesson size"), [&] {
        if (unlimitedSession || storedLimit == 0) return i18nServicePod().translate(QStringLiteral("userPreferences.menu.lessonsUnlimited"));
        return i18nServicePod().translatePlural(QStringLiteral("userPreferences.menu.lessonsWords"), static_cast<double>(storedLimit),
                                                {QString::number(storedLimit)});
    }, QString());
}

QString SettingsLearningGroupModel::lessonsValue() const { return lessonsValueFor(unlimitedSession_, limit_); }

void SettingsLearningGroupModel::open(const QString& route) {
    guarded(learningGroupLog(), QStringLiteral("Opening ") + route, [&] {
        // The result of the haptic is held but not waited for, so the page opens without delay.
        [[maybe_unused]] auto click = appHapticsPod().selectionClick();
        appNavigationPod().pushNamed(route);
    });
}

}  // namespace tavirol
