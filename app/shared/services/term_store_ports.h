#pragma once
// What the term store (ProfileService, WordsService) asks of services outside it, each
// behind a small interface so that the store's tests record the calls and the services
// that answer them can change without touching the store:
// - ProfileRemoteWriter: the user's cloud document and the backend profile;
// - TermStoreEvents: analytics, social-network app events and the deck-integrity report;
// - DictionaryWords: the local word dictionaries of the dictionary catalogue.
// The default implementations go to the cloud services that exist today; the dictionary
// one has nothing loaded until the catalogue binds its own.
#include "base/di/pod.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"
#include "shared/models/profile.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace tavirol {

class ProfileRemoteWriter {
public:
    virtual ~ProfileRemoteWriter() = default;
    // The profile with the fields the user's cloud document holds (the profile unchanged
    // when there is no document yet).
    virtual QCoro::Task<Profile> restoreUserData(Profile profile) = 0;
    virtual QCoro::Task<void> updateLastLoginAt() = 0;
    // None for a finished onboarding.
    virtual QCoro::Task<void> updateProfileOnboardingStep(std::optional<QString> stepName) = 0;
    virtual QCoro::Task<void> setLastReviewRequestDate(Instant date) = 0;
    virtual QCoro::Task<void> updateSwipeSessionsCount(std::int64_t count) = 0;
    virtual QCoro::Task<void> saveLastSwipeSessionDate() = 0;
    virtual QCoro::Task<void> saveNotificationTime(std::int64_t hour) = 0;
    virtual QCoro::Task<void> updateNotificationTime(std::int64_t newHour, std::optional<std::int64_t> previousHour) = 0;
    // The reminder hour on the backend profile (a patch with only that field).
    virtual QCoro::Task<void> patchNotificationTime(std::int64_t hour) = 0;
};

// What the deck-integrity report names.
struct DeckIntegrityReport {
    LearningCourse course;
    std::int64_t deckSize = 0;
    std::int64_t blankBoth = 0;
    std::int64_t blankOrigin = 0;
    std::int64_t blankTranslation = 0;
    std::int64_t missingInformation = 0;
};

class TermStoreEvents {
public:
    virtual ~TermStoreEvents() = default;
    virtual void logSetLanguagePair(const LanguagePair& pair) = 0;
    virtual void logNewLanguagePair(const LanguagePair& pair) = 0;
    virtual void logRemoveLanguagePair(const LanguagePair& pair) = 0;
    // The social-network event "<count>_sessions_completed".
    virtual void logNSessionsCompleted(std::int64_t count) = 0;
    // A non-fatal crash report; never fails.
    virtual void logLearningDeckIntegrityIssue(const DeckIntegrityReport& report) = 0;
};

class DictionaryWords {
public:
    virtual ~DictionaryWords() = default;
    // Makes sure the local word dictionaries of the locales are there and loaded.
    virtual QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode> locales) = 0;
    // Whether the loaded dictionary has a term translated into both languages.
    virtual bool isDictionaryHealthyForPair(const LocaleCode& origin, const LocaleCode& translation) = 0;
};

// Nothing loaded, nothing to load.
class NoDictionaryWords final : public DictionaryWords {
public:
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode>) override { co_return; }
    bool isDictionaryHealthyForPair(const LocaleCode&, const LocaleCode&) override { return false; }
};

extern const Pod<ProfileRemoteWriter> profileRemoteWriterPod;
extern const Pod<TermStoreEvents> termStoreEventsPod;
extern const Pod<DictionaryWords> dictionaryWordsPod;

}  // namespace tavirol
