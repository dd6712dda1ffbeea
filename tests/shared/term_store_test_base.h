#pragma once
// The fixture of the term-store tests (WordsService, ProfileService, WordListsService):
// the application's database on the test's folder, a signed-in user with an ID token, the
// backend clients on the loopback fake backend, and recording fakes of what the store asks
// of other services (toasts, cloud document, analytics, dictionary words).
#include "api/user_data/user_data_api.h"
#include "base/di/pod.h"
#include "platform/package_info.h"
#include "platform/toast_presenter.h"
#include "repository_test_base.h"
#include "services/file_system/file_system_service.h"
#include "shared/repositories/words_repository.h"
#include "shared/services/profile_service.h"
#include "shared/services/shared_run.h"
#include "shared/services/term_store_ports.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"
#include "support/fake_backend.h"
#include "support/fake_client_environment.h"
#include "support/fake_package_info.h"

#include <QStringList>
#include <sqlite3.h>

namespace tavirol::test {

class RecordingToasts final : public ToastPresenter {
public:
    QStringList infos, successes, errors, translatedErrors;
    void showErrorToast(const QString& text) override { errors << text; }
    void showInfoToast(const QString& text) override { infos << text; }
    void showSuccessToast(const QString& text) override { successes << text; }
    void showTranslatedErrorToast(const QString& key) override { translatedErrors << key; }
};

class RecordingProfileWriter final : public ProfileRemoteWriter {
public:
    QStringList calls;
    QCoro::Task<Profile> restoreUserData(Profile profile) override {
        calls << "restore " + profile.uid;
        co_return profile;
    }
    QCoro::Task<void> updateLastLoginAt() override { calls << "lastLogin"; co_return; }
    QCoro::Task<void> updateProfileOnboardingStep(std::optional<QString> step) override {
        calls << "step " + step.value_or("none");
        co_return;
    }
    QCoro::Task<void> setLastReviewRequestDate(Instant) override { calls << "reviewDate"; co_return; }
    QCoro::Task<void> updateSwipeSessionsCount(std::int64_t n) override { calls << "count " + QString::number(n); co_return; }
    QCoro::Task<void> saveLastSwipeSessionDate() override { calls << "lastLesson"; co_return; }
    QCoro::Task<void> saveNotificationTime(std::int64_t h) override { calls << "hour " + QString::number(h); co_return; }
    QCoro::Task<void> updateNotificationTime(std::int64_t h, std::optional<std::int64_t>) override {
        calls << "hourFunction " + QString::number(h);
        co_return;
    }
    QCoro::Task<void> patchNotificationTime(std::int64_t h) override { calls << "patch " + QString::number(h); co_return; }
};

class RecordingEvents final : public TermStoreEvents {
public:
    QStringList calls;
    std::vector<DeckIntegrityReport> reports;
    void logSetLanguagePair(const LanguagePair& p) override { calls << "set " + LanguagePairX::stringValue(p); }
    void logNewLanguagePair(const LanguagePair& p) override { calls << "new " + LanguagePairX::stringValue(p); }
    void logRemoveLanguagePair(const LanguagePair& p) override { calls << "remove " + LanguagePairX::stringValue(p); }
    void logNSessionsCompleted(std::int64_t n) override { calls << "sessions " + QString::number(n); }
    void logLearningDeckIntegrityIssue(const DeckIntegrityReport& r) override { reports.push_back(r); }
};

class FakeDictionaryWords final : public DictionaryWords {
public:
    bool healthy = true;
    std::vector<std::vector<LocaleCode>> ensured;
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode> locales) override {
        ensured.push_back(std::move(locales));
        co_return;
    }
    bool isDictionaryHealthyForPair(const LocaleCode&, const LocaleCode&) override { return healthy; }
};

// Repairs that hold the database's opening until the gate opens, so that every caller of
// the handle waits meanwhile (the way to run two deck loads at once).
class GatedRepairs final : public IsarRepairs {
public:
    std::shared_ptr<SharedRun> gate = std::make_shared<SharedRun>();
    QCoro::Task<LanguagePairOutcome> migrateLanguagePairFormats(isar::Isar&) override {
        co_await gate->settle();
        co_return LanguagePairOutcome{};
    }
    QCoro::Task<std::int64_t> fixLearningCourseLanguageCodes(isar::Isar&) override { co_return 0; }
    QCoro::Task<std::int64_t> migrateFlashcardsSessionOutcome(isar::Isar&) override { co_return 0; }
};

class TermStoreTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        identity = std::make_shared<FakeIdTokenSource>();
        deviceIdSourcePod.overrideWith(std::make_shared<FakeDeviceIdSource>());
        deviceContextSourcePod.overrideWith(std::make_shared<FakeDeviceContextSource>());
        translator = std::make_shared<FakeUiTranslator>();
        uiTranslatorPod.overrideWith(translator);
        packageInfoSourcePod.overrideWith(std::make_shared<FakePackageInfoSource>());
        publicApiServicePod.overrideWith(
            std::make_shared<PublicApiService>(backend.baseUrl(), HttpTimeouts{2000, 2000, 2000}));
        toasts = std::make_shared<RecordingToasts>();
        toastPresenterPod.overrideWith(toasts);
        writer = std::make_shared<RecordingProfileWriter>();
        profileRemoteWriterPod.overrideWith(writer);
        events = std::make_shared<RecordingEvents>();
        termStoreEventsPod.overrideWith(events);
        dictionary = std::make_shared<FakeDictionaryWords>();
        dictionaryWordsPod.overrideWith(dictionary);
        signInUser("u1");
    }

    void TearDown() override {
        // Steps started without waiting end before the services go.
        if (profileStarted) waitUntil([] { return profileServicePod().isIdle(); });
        // The services and their clients go before the backend, so that no open connection
        // holds its stop.
        wordListsServicePod.overrideWith(nullptr);
        profileServicePod.overrideWith(nullptr);
        wordsServicePod.overrideWith(nullptr);
        learningCoursesServiceProvider.overrideWith(nullptr);
        publicApiServicePod.overrideWith(nullptr);
        userDataApiPod.overrideWith(nullptr);
        RepositoryTest::TearDown();
        // Every other client of the backend (each holds the shared HTTP client and its open
        // connections) goes too: the backend's stop would wait for an idle keep-alive
        // connection until the server's keep-alive time ran out.
        PodRegistry::resetAll();
    }

    void signInUser(const QString& uid, bool anonymous = false) {
        currentUserPod().signIn(SignedInUser{.uid = uid, .isAnonymous = anonymous, .idTokens = identity});
    }

    ProfileService& profile() {
        profileStarted = true;
        return profileServicePod();
    }

    // A stored term of the course, linked to it, with information holding its texts (or,
    // as older versions stored terms, with the texts on the term and no information).
    WordIsar storeTerm(const LearningCourse& course, const QString& text, const QString& translation = {},
                       const QString& history = {}, bool withInformation = true, const QString& user = "u1") {
        WordIsar w = WordIsar::create(user, {.course = course,
                                             .languagePair = course.languagePair(),
                                             .repetitions = history,
                                             .text = text,
                                             .translation = translation.isEmpty() ? text + "-t" : translation});
        w.languagePairString = LanguagePairX::stringValue(course.languagePair());
        if (withInformation) {
            TermInformation info;
            info.language = course.languagePair().originLanguage.languageCode;
            info.text = w.text;
            info.translation = w.translation;
            info.translationLanguage = course.languagePair().translationLanguage.languageCode;
            w.information = info;
        }
        db().writeTxn([&] { WordIsarLinks::putWithLinks(db(), w); });
        return w;
    }

    // Opens a second handle on the same file whose opening waits for `repairs->gate`, and
    // puts it in the provider: every caller of the database waits until the gate opens.
    // The first handle is closed first (one writable handle per file).
    std::shared_ptr<GatedRepairs> gateDatabase() {
        // Services that keep a repository keep the old handle's owner.
        userPreferencesPod.overrideWith(nullptr);
        auto repairs = std::make_shared<GatedRepairs>();
        auto gated = std::make_shared<IsarService>([folder = path("docs")] { return folder; });
        gated->setCollections(isarCollections());
        gated->setRepairs(repairs);
        isarServicePod.overrideWith(gated);
        service = gated;
        opening = std::make_unique<QCoro::Task<void>>(gated->init());
        return repairs;
    }
    void openGate(const std::shared_ptr<GatedRepairs>& repairs) {
        repairs->gate->finish(nullptr);
        runTask(std::move(*opening));
    }

    // Runs SQL on the test's database (to inject a failure with a trigger).
    void sql(const char* text) { ASSERT_EQ(sqlite3_exec(db().raw(), text, nullptr, nullptr, nullptr), SQLITE_OK) << text; }

    int countInLog(const QString& part) { return static_cast<int>(logText().count(part)); }

    FakeBackend backend;
    std::shared_ptr<FakeIdTokenSource> identity;
    std::shared_ptr<FakeUiTranslator> translator;
    std::shared_ptr<RecordingToasts> toasts;
    std::shared_ptr<RecordingProfileWriter> writer;
    std::shared_ptr<RecordingEvents> events;
    std::shared_ptr<FakeDictionaryWords> dictionary;
    std::unique_ptr<QCoro::Task<void>> opening;
    bool profileStarted = false;
};

}  // namespace tavirol::test
