#pragma once
// ProfileService: the signed-in user's profile, the map of the user's learning courses by
// lookup key (the course key normalised and lower-cased) and the key of the current course.
// It is the only way to change the current course: it stores the key in the user
// preferences and makes WordsService load that course's deck. It also owns the profile's
// own fields (reminder hour, onboarding step, lesson count, recent collections, ...) and
// the language pairs of the user.
//
// handleUserChange is the term store's whole half of a change of the signed-in user: the
// preferences, the cached key, the start-up, the binding of the user (with the linking of
// older records to courses), the deck load or clear and the dictionary warm-up.
// Logs go to the group "profile" (the pair-specific lines to "profile_service").
#include "base/di/pod.h"
#include "base/session/current_user.h"
#include "services/logger/logger_service.h"
#include "shared/models/learning_course.h"
#include "shared/models/profile.h"
#include "shared/repositories/profile_repository.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/shared_run.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

class ProfileService : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kDefaultNotificationTime = 11;
    static constexpr std::size_t kMaxRecentCollections = 5;
    static inline const QString kLastPairToastKey = QStringLiteral("common.toasts.cannotRemoveLastLanguagePair");

    // Starts the start-up sequence without waiting for it.
    ProfileService();

    // ---- reading ----
    const Profile& profile() const { return profile_; }
    QString uid() const { return profile_.uid; }
    bool isInitialized() const { return initialized_; }
    const std::optional<QString>& currentCourseKey() const { return currentKey_; }
    std::optional<LearningCourse> currentCourse() const;
    // The current course, else the default pair's course (not stored).
    LearningCourse currentLearningCourse() const;
    LanguagePair currentLanguagePair() const;
    std::vector<LearningCourse> courses() const;
    // Normalised, then lower-cased.
    static QString lookupKey(const QString& courseKey);
    static QString pairKey(const LanguagePair& pair);

    // ---- life cycle and user changes ----
    // The term store's half of a change of the signed-in user (none: signed out).
    QCoro::Task<void> handleUserChange(std::optional<SignedInUser> user);
    // Runs the start-up sequence once (concurrent calls share it); never fails its caller.
    QCoro::Task<void> init();
    void updateCachedCurrentLearningCourseKey(std::optional<QString> key);
    QCoro::Task<void> bindAuthenticatedUser(SignedInUser user);
    void warmUpCurrentLanguagePairIfNeeded(LanguagePair pair);
    QCoro::Task<void> refreshRemoteBootstrap(SignedInUser user);
    QCoro::Task<void> refreshCoursesAfterSync();

    // ---- the current course ----
    // The stored course that became current. Fails when nobody is signed in.
    QCoro::Task<LearningCourse> setCurrentLearningCourse(LearningCourse course);
    QCoro::Task<LearningCourse> setCurrentLanguagePair(LanguagePair pair);
    QCoro::Task<void> preloadAllUserLanguagePairs(std::vector<LocaleCode> skipLocales = {});

    // ---- language pairs ----
    std::vector<LanguagePair> languagePairs() const;
    bool languagePairExists(const LanguagePair& pair) const;
    QCoro::Task<void> addLanguagePair(LanguagePair pair);
    // How many pairs were taken as new (a pair listed twice counts twice, one course).
    QCoro::Task<std::int64_t> addLanguagePairs(std::vector<LanguagePair> pairs);
    QCoro::Task<void> addLearningCourseFromOnboarding(LearningCourse course);
    QCoro::Task<void> removeLanguagePair(LanguagePair pair);
    QCoro::Task<void> resetLanguages();

    // ---- profile fields ----
    std::int64_t notificationTime() const { return profile_.notificationTime.value_or(kDefaultNotificationTime); }
    void setNotificationTime(std::int64_t newTime, std::optional<std::int64_t> previousTime = std::nullopt);
    void setOnboardingStep(OnboardingStep step);
    void completeOnboarding();
    void updateOnboardingData(OnboardingData data);
    std::int64_t swipeSessionsCount() const { return profile_.swipeSessionsCount; }
    void increaseSwipeSessionsCount();
    bool isTimeToAskForReviewAfterLearningSession() const;
    std::optional<Instant> lastReviewRequestDate() const { return profile_.lastReviewRequestDate; }
    void setLastReviewRequestDate(Instant date);
    std::vector<QString> recentCollections() const { return profile_.recentCollectionsIds.value_or(std::vector<QString>{}); }
    void addCollectionIdToRecent(QString id);
    bool showDebugFeatures() const { return profile_.showDebugFeatures; }
    void clearProfile();

    // Whether no step started without waiting is still running.
    bool isIdle() const { return background_ == 0; }

signals:
    void changed();
    // The listening screen's recordings must be read again (after every course switch).
    void recordingsInvalidated();

private:
    QCoro::Task<void> runInit(std::shared_ptr<SharedRun> run);
    QCoro::Task<void> startupSequence();
    QCoro::Task<void> reloadCourseMap();
    QCoro::Task<void> ensureCurrentLearningCourseIsUsable();
    QCoro::Task<void> selectFallbackCurrentLearningCourse();
    QCoro::Task<void> setupCoursesWatch();
    QCoro::Task<void> onCoursesChanged();
    QCoro::Task<void> migrateCurrentUserWordsToLearningCourses();
    QCoro::Task<void> restoreUserData(QString uid);
    QCoro::Task<void> ensureWordsForLanguagePair(LanguagePair pair);
    QCoro::Task<void> syncLocalDb();
    QCoro::Task<void> deleteCourseScopedLocalData(LearningCourse course);
    std::optional<QString> normalizedKey(const std::optional<QString>& key) const;
    // Starts a step without waiting; its failure is logged with `failureLine`.
    void detach(QCoro::Task<void> task, QString failureLine);
    QCoro::Task<void> guarded(QCoro::Task<void> task, QString failureLine);

    // The insertion-ordered course map.
    const LearningCourse* findCourse(const QString& lookup) const;
    void putCourse(const QString& lookup, LearningCourse course);
    void removeCourse(const QString& lookup);

    std::shared_ptr<ProfileRepository> repository_;
    std::shared_ptr<LearningCoursesService> courses_;
    Profile profile_;
    std::vector<std::pair<QString, LearningCourse>> courseMap_;
    std::optional<QString> currentKey_;
    bool initialized_ = false;
    std::shared_ptr<SharedRun> pendingInit_;
    std::unique_ptr<QObject> coursesWatch_;
    int background_ = 0;
    DevLogger log_{QStringLiteral("profile")};
    DevLogger pairLog_{QStringLiteral("profile_service")};
};

extern const Pod<ProfileService> profileServicePod;

// The current course, followed as ProfileService changes.
class CurrentLearningCourse : public QObject {
    Q_OBJECT
public:
    CurrentLearningCourse();
    const LearningCourse& value() const { return value_; }
signals:
    void changed();

private:
    LearningCourse value_;
};

// The current course's language pair, followed as the current course changes.
class CurrentLanguagePair : public QObject {
    Q_OBJECT
public:
    CurrentLanguagePair();
    const LanguagePair& value() const { return value_; }
signals:
    void changed();

private:
    LanguagePair value_;
};

extern const Pod<CurrentLearningCourse> currentLearningCourseProvider;
extern const Pod<CurrentLanguagePair> currentLanguagePairProvider;

}  // namespace tavirol
