#pragma once
// UserPreferenceService: the signed-in user's preferences as the state of the application
// (userPreferencesPod). It loads the row of the current user at construction, creating the
// default row when the user has none, and saves the whole record at every change; the
// state is set only after a successful save. Readiness completes once, after the first
// load; when that load fails, readiness still completes with the default record (logged),
// so that nobody waits for ever. Logs go to "user_preference_service".
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/managers/repetition_word_card_type.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"
#include "shared/repositories/user_preference_repository.h"

#include <QObject>
#include <memory>

namespace tavirol {

class UserPreferenceService : public QObject {
    Q_OBJECT
public:
    explicit UserPreferenceService(std::shared_ptr<UserPreferenceRepository> repository = {});

    // The default record of a user id.
    static UserPreference defaultFor(const std::optional<QString>& userId);

    const UserPreference& state() const { return state_; }
    bool isReady() const { return ready_; }
    // Completes once the first load has finished (at once when it has).
    QCoro::Task<void> ready();

    QCoro::Task<void> updateCurrentUserPreferences(UserPreference record);
    std::optional<LanguagePair> currentLanguagePair() const;
    QCoro::Task<void> setCurrentLearningCourse(LearningCourse course);
    QCoro::Task<void> migrateCurrentLanguagePairIfNeeded(std::optional<QString> legacyPair);
    QCoro::Task<void> handleAuthUserChanged(std::optional<QString> userId);
    QCoro::Task<std::optional<std::int64_t>> incrementAppOpenCountForAuthorizedUser();
    QCoro::Task<void> updateLastTimeAskedForReminders();
    QCoro::Task<void> setEnableVibration(bool on);
    QCoro::Task<void> setEnableSoundEffects(bool on);
    // Off also switches off the sound-only card type and playing the translation.
    QCoro::Task<void> setEnableSounds(bool on);
    QCoro::Task<void> setPlayingTranslation(bool on);
    // 0 gives 25; other values are held to 15..100.
    QCoro::Task<void> setSessionWordsLimit(std::int64_t limit);
    QCoro::Task<void> toggleUnlimitedSession();
    QCoro::Task<void> toggleFlashcardsLearningType(RepetitionWordCardType type);
    QCoro::Task<void> toggleLearningOrder();
    QCoro::Task<void> toggleSpacedRepetition();
    QCoro::Task<void> setLessonCardDetail(LessonCardDetail detail, CardSide side, bool shown);
    QCoro::Task<void> setShowWordListTranslations(bool shown);
    QCoro::Task<void> setWordCardDetailShown(WordCardDetail detail, bool shown);
    QCoro::Task<void> setPreferredWordListSort(WordIsarSortBy sort);

signals:
    void changed();
    void readied();

private:
    QCoro::Task<void> start();
    QCoro::Task<void> load(QString userId);
    std::optional<QString> courseKeyOf(const UserPreference& p) const;
    UserPreference normalized(const UserPreference& p) const;
    QCoro::Task<void> saveLessonPreferences(FlashcardLearningPreferences prefs);
    void setState(UserPreference p);

    std::shared_ptr<UserPreferenceRepository> repository_;
    UserPreference state_;
    bool ready_ = false;
    DevLogger log_{QStringLiteral("user_preference_service")};
};

extern const Pod<UserPreferenceService> userPreferencesPod;

}  // namespace tavirol
