/*
 * Carries the term store's outward calls to the cloud services and binds the default
 * implementation of each interface. The adapters hold no state: each call fetches its service from
 * a pod when it is made. The profile writer's methods are coroutines that await the service, so
 * the caller resumes when the write has ended and receives its exceptions. The event methods
 * instead start a task and return at once, so the caller learns nothing of the outcome.
 */
#include "shared/services/term_store_ports.h"

#include "api/me/me_api.h"
#include "services/facebook_sdk/facebook_sdk_service.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/crashlytics_service.h"
#include "services/firebase/db_service.h"
#include "services/logger/logger_service.h"

namespace tavirol {

namespace {

// The user's cloud document through DbService, the backend profile through MeApi.
class CloudProfileRemoteWriter final : public ProfileRemoteWriter {
public:
    QCoro::Task<Profile> restoreUserData(Profile profile) override {
        // The cloud call gets the uid, the session count and the onboarding step, nothing else of
        // the profile. The step travels as its enum name, and an absent step stays empty.
        UserDocumentProfile doc{.uid = profile.uid, .swipeSessionsCount = profile.swipeSessionsCount, .onboardingStep = std::nullopt};
        if (profile.onboardingStep) doc.onboardingStep = OnboardingEnums::name(*profile.onboardingStep);
        QCoro::Task<std::optional<RestoredUserData>> call = dbServicePod().restoreUserData(doc);
        const auto restored = co_await std::move(call);
        // With no restored data the profile goes back as it came. Otherwise these four fields are
        // overwritten without merging: a local count of 5 and a restored count of 12 give 12. The
        // other fields keep the caller's values.
        if (restored) {
            profile.swipeSessionsCount = restored->swipeSessionsCount;
            profile.showDebugFeatures = restored->showDebugFeatures;
            profile.lastReviewRequestDate = restored->lastReviewRequestDate;
            profile.notificationTime = restored->notificationTime;
        }
        co_return profile;
    }
    QCoro::Task<void> updateLastLoginAt() override { co_await dbServicePod().updateLastLoginAt(); }
    QCoro::Task<void> updateProfileOnboardingStep(std::optional<QString> stepName) override {
        co_await dbServicePod().updateProfileOnboardingStep(std::move(stepName));
    }
    QCoro::Task<void> setLastReviewRequestDate(Instant date) override {
        co_await dbServicePod().setLastReviewRequestDate(date);
    }
    QCoro::Task<void> updateSwipeSessionsCount(std::int64_t count) override {
        co_await dbServicePod().updateSwipeSessionsCount(count);
    }
    QCoro::Task<void> saveLastSwipeSessionDate() override { co_await dbServicePod().saveLastSwipeSessionDate(); }
    // The hour is passed on as it is, so a range check has to happen before this call.
    QCoro::Task<void> saveNotificationTime(std::int64_t hour) override {
        co_await dbServicePod().saveNotificationTime(hour);
    }
    QCoro::Task<void> updateNotificationTime(std::int64_t newHour, std::optional<std::int64_t> previousHour) override {
        co_await dbServicePod().updateNotificationTime(newHour, previousHour);
    }
    // Writes to the backend only. The cloud document has its own calls, saveNotificationTime and
    // updateNotificationTime, so a caller that needs both places to agree must call both. The
    // response is awaited for completion and then dropped.
    QCoro::Task<void> patchNotificationTime(std::int64_t hour) override {
        PatchMeRequest request;
        request.notificationTime = hour;
        QCoro::Task<MeResponse> call = meApiPod().patchMe(std::move(request));
        co_await std::move(call);
    }
};

// Analytics and crash reports through the cloud services; the completed-lessons event
// through the social network's events service.
class CloudTermStoreEvents final : public TermStoreEvents {
public:
    void logSetLanguagePair(const LanguagePair& pair) override {
        // A QCoro task starts running when it is called and goes on after its Task object is
        // destroyed, so leaving the scope does not cancel the event. An exception inside the task
        // stays there. The same holds for the other event methods.
        [[maybe_unused]] QCoro::Task<void> t = analyticsServicePod().logSetLanguagePair(LanguagePairX::stringValue(pair));
    }
    void logNewLanguagePair(const LanguagePair& pair) override {
        [[maybe_unused]] QCoro::Task<void> t = analyticsServicePod().logNewLanguagePair(LanguagePairX::stringValue(pair));
    }
    void logRemoveLanguagePair(const LanguagePair& pair) override {
        [[maybe_unused]] QCoro::Task<void> t =
            analyticsServicePod().logRemoveLanguagePair(LanguagePairX::stringValue(pair));
    }
    void logNSessionsCompleted(std::int64_t count) override {
        [[maybe_unused]] QCoro::Task<void> t = facebookSdkServicePod().logNSessionsCompleted(count);
    }
    void logLearningDeckIntegrityIssue(const DeckIntegrityReport& r) override {
        // A course that is not saved yet carries a marker id, which is sent as no id so that the
        // report does not show the marker as a real record.
        CrashCourseFacts facts{.courseId = r.course.id == kUnsavedRecordId ? std::nullopt
                                                                             : std::optional<std::int64_t>(r.course.id),
                               .remoteCourseId = r.course.remoteId,
                               .courseKey = r.course.courseKeyValue(),
                               .learningPair = LanguagePairX::stringValue(r.course.languagePair())};
        DeckIntegrityCounts counts{.deckSize = r.deckSize,
                                   .blankBothCount = r.blankBoth,
                                   .blankOriginCount = r.blankOrigin,
                                   .blankTranslationCount = r.blankTranslation,
                                   .missingInformationCount = r.missingInformation};
        [[maybe_unused]] QCoro::Task<void> t = crashlyticsServicePod().logLearningDeckIntegrityIssue(facts, counts);
    }
};

}  // namespace

const Pod<ProfileRemoteWriter> profileRemoteWriterPod([]() -> std::shared_ptr<ProfileRemoteWriter> {
    return std::make_shared<CloudProfileRemoteWriter>();
});
const Pod<TermStoreEvents> termStoreEventsPod([]() -> std::shared_ptr<TermStoreEvents> {
    return std::make_shared<CloudTermStoreEvents>();
});
// With this binding ensureWordsForLocales completes at once and the health check answers false, so
// its completion does not mean that words are loaded.
const Pod<DictionaryWords> dictionaryWordsPod([]() -> std::shared_ptr<DictionaryWords> {
    return std::make_shared<NoDictionaryWords>();
});

}  // namespace tavirol
