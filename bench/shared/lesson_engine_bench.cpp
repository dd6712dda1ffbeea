// One answer of a lesson: the engine's rememberCard in a 100-card lesson over a course of
// 50,000 terms (scoring, the term save, the lesson-record save), against one raw SQLite
// transaction that updates the term row and inserts one entry row. Both report the median
// and the 99th percentile of single answers. And the start of an unlimited lesson over the
// whole course (its plan, the stack, the lesson-record save) with the longest stall of the
// interface thread's event loop.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/remote_config_source.h"
#include "services/firebase/remote_config.h"
#include "services/dotenv/dotenv_service.h"
#include "services/isar/isar_service.h"
#include "shared/managers/learning_manager.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/term_store_ports.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"
#include "support/bench_database.h"
#include "support/ui_gap_meter.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace tavirol {

// Loads a hand-made stack and record into the engine (the course needs no profile here).
class LearningManagerTestAccess {
public:
    // The stack is cleared before anything is set, so clearing cannot wipe the new lesson. The
    // count is read from cards_ after the move, because the parameter no longer holds the cards by
    // then.
    static void start(LearningManager& m, std::vector<CardRef> cards, FlashcardsSession record) {
        m.clearLearningStack();
        m.cards_ = std::move(cards);
        m.plannedCardsCount_ = static_cast<std::int64_t>(m.cards_.size());
        m.hasStarted_ = true;
        m.activeSession_ = std::move(record);
    }
};

namespace {

constexpr int kTerms = 50'000;
constexpr int kLessonCards = 100;

// Everything the benchmarks here share: one temporary database, the signed-in user, one course and
// its terms. dir is declared first, so the directory is removed only after this reference to the
// service is released.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<IsarService> service;
    LearningCourse course;

    Fixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        remoteConfigSourcePod.bind([] { return std::make_shared<DesktopRemoteConfigSource>(); });
        service = bench::openBenchDatabase(dir.path());
        SignedInUser user;
        user.uid = QStringLiteral("user");
        // The uid must match the user id given to the course and the terms below; all three are
        // "user".
        currentUserPod().signIn(user);
        auto& db = *service->published();
        course = LearningCourse::create(QStringLiteral("en-US"), QStringLiteral("en-US_es-ES"), QStringLiteral("es-ES"),
                                        QStringLiteral("user"));
        db.writeTxn([&] { db.collection<LearningCourse>().put(course); });
        std::vector<TermInformation> infos(kTerms);
        std::vector<WordIsar> terms;
        terms.reserve(kTerms);
        for (int i = 0; i < kTerms; ++i) {
            infos[i].language = QStringLiteral("en");
            infos[i].text = QStringLiteral("word %1").arg(i);
            infos[i].translation = QStringLiteral("palabra %1").arg(i);
            infos[i].translationLanguage = QStringLiteral("es");
            WordIsar w = WordIsar::create(QStringLiteral("user"), {.languagePair = course.languagePair()});
            w.languagePairString = QStringLiteral("en-US_es-ES");
            w.repetitions = QStringLiteral("1101");
            terms.push_back(std::move(w));
        }
        // One transaction for all rows and links. The records go in before the links because
        // setLink takes their ids, and the shared index i pairs term i with information record i.
        db.writeTxn([&] {
            db.collection<TermInformation>().putAll(infos);
            auto collection = db.collection<WordIsar>();
            collection.putAll(terms);
            for (int i = 0; i < kTerms; ++i) {
                collection.setLink(terms[i].id, "information", infos[i].id);
                collection.setLink(terms[i].id, "course", course.id);
            }
        });
        QCoro::waitFor(wordsServicePod().loadDeckForCourse(course, true));
    }
};

// Built on the first call and kept until the program ends. The benchmarks therefore work on one
// database, and later ones find the answers and lesson records that earlier ones stored.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    // Without samples there is no element to read, and size() - 1 would wrap to a huge index.
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    // Nearest rank on the sorted samples: with 2000 of them, 0.99 gives index 1980, which leaves
    // 19 after it. The min keeps a q of 1.0 on the last element.
    const auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

void BM_AnswerCard_Engine(benchmark::State& state) {
    auto& f = fixture();
    LearningManager& engine = learningProvider();
    const std::vector<WordRef>& deck = wordsServicePod().currentDeck();
    std::size_t next = 0;
    // Builds the next lesson from the following 100 terms of the deck. next keeps counting across
    // lessons and wraps by the modulo, so with 50,000 terms a term comes back only after 500
    // lessons.
    const auto newLesson = [&] {
        std::vector<CardRef> cards;
        for (int i = 0; i < kLessonCards; ++i) cards.push_back(std::make_shared<OriginFirstCard>(deck[next++ % deck.size()]));
        FlashcardsSession record = FlashcardsSession::create(
            QStringLiteral("en-US_es-ES"), {.course = f.course, .plannedWordsCount = kLessonCards});
        // The record is saved before the engine gets it, so the lesson already has its stored id
        // when the first answer is given.
        record.id = QCoro::waitFor(flashcardsSessionsServicePod().saveSession(record));
        LearningManagerTestAccess::start(engine, std::move(cards), std::move(record));
    };
    std::vector<double> micros;
    qint64 longestStallNs = 0;
    newLesson();
    for (auto _ : state) {
        // An empty stack means the lesson has no card left to answer. The new one is built with
        // the timer paused, and before t0, so it enters neither the library's time nor the
        // percentiles.
        if (engine.cards().empty()) {
            state.PauseTiming();
            newLesson();
            state.ResumeTiming();
        }
        // A new meter for each answer keeps the lesson set-up out of the stall. It starts before
        // t0, so the library's time per iteration includes its construction while the percentiles
        // do not.
        const bench::UiGapMeter gaps;
        const auto t0 = std::chrono::steady_clock::now();
        QCoro::waitFor(engine.rememberCard());
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        longestStallNs = std::max(longestStallNs, gaps.longestNsUntilNow());
    }
    reportPercentiles(state, micros);
    // The longest time the answering (interface) thread's event loop did not turn.
    state.counters["stall_ms"] = static_cast<double>(longestStallNs) / 1e6;
}
BENCHMARK(BM_AnswerCard_Engine)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_AnswerCard_RawSqlite(benchmark::State& state) {
    auto& f = fixture();
    sqlite3* raw = f.service->published()->raw();
    // This function runs again for the checkpoint variant on the same database, so the table may
    // already be there.
    sqlite3_exec(raw, "CREATE TABLE IF NOT EXISTS bench_entry (id INTEGER PRIMARY KEY, sessionId INTEGER, "
                      "termId INTEGER, answeredAt INTEGER, outcome TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    // Appends one mark to the stored text: "1101" becomes "11011". The concatenation is done in
    // SQL, so the row need not be read first.
    sqlite3_prepare_v2(raw, "UPDATE WordIsar SET repetitions = repetitions || '1', lastRepetitionDate = ?1 WHERE id = ?2",
                       -1, &update, nullptr);
    sqlite3_prepare_v2(raw, "INSERT INTO bench_entry (sessionId, termId, answeredAt, outcome) VALUES (1, ?1, ?2, 'remember')",
                       -1, &insert, nullptr);
    if (!update || !insert) {
        state.SkipWithError(sqlite3_errmsg(raw));
        return;
    }
    const std::vector<WordRef>& deck = wordsServicePod().currentDeck();
    std::vector<double> micros;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::int64_t id = deck[next++ % deck.size()]->id;
        const auto t0 = std::chrono::steady_clock::now();
        const std::int64_t now = clockPod().now().micros;
        // IMMEDIATE takes the write lock at once, so the transaction does not have to upgrade a
        // read lock half-way.
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(update, 1, now);
        sqlite3_bind_int64(update, 2, id);
        sqlite3_step(update);
        // A stepped statement must be reset before it takes new values; without this the binds of
        // the next iteration would fail.
        sqlite3_reset(update);
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, now);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    reportPercentiles(state, micros);
}
BENCHMARK(BM_AnswerCard_RawSqlite)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The profile's writes to the backend, left out of the lesson start.
class LessonStartQuietWriter final : public ProfileRemoteWriter {
public:
    // The coroutines return without awaiting anything, so a caller that awaits one goes on at
    // once. The profile comes back unchanged.
    QCoro::Task<Profile> restoreUserData(Profile profile) override { co_return profile; }
    QCoro::Task<void> updateLastLoginAt() override { co_return; }
    QCoro::Task<void> updateProfileOnboardingStep(std::optional<QString>) override { co_return; }
    QCoro::Task<void> setLastReviewRequestDate(Instant) override { co_return; }
    QCoro::Task<void> updateSwipeSessionsCount(std::int64_t) override { co_return; }
    QCoro::Task<void> saveLastSwipeSessionDate() override { co_return; }
    QCoro::Task<void> saveNotificationTime(std::int64_t) override { co_return; }
    QCoro::Task<void> updateNotificationTime(std::int64_t, std::optional<std::int64_t>) override { co_return; }
    QCoro::Task<void> patchNotificationTime(std::int64_t) override { co_return; }
};

class LessonStartQuietEvents final : public TermStoreEvents {
public:
    void logSetLanguagePair(const LanguagePair&) override {}
    void logNewLanguagePair(const LanguagePair&) override {}
    void logRemoveLanguagePair(const LanguagePair&) override {}
    void logNSessionsCompleted(std::int64_t) override {}
    void logLearningDeckIntegrityIssue(const DeckIntegrityReport&) override {}
};

class LessonStartQuietDictionary final : public DictionaryWords {
public:
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode>) override { co_return; }
    // Every pair counts as healthy, and ensureWordsForLocales finishes without loading words, so
    // this object adds no dictionary work to the timed start.
    bool isDictionaryHealthyForPair(const LocaleCode&, const LocaleCode&) override { return true; }
};

// The course made current the way the start-up does it (the user's stored preferences, then
// the signed-in user's profile), with an unlimited lesson over every term. The bench reads no environment
// file: it gets one of its own whose backend addresses are a closed loopback port.
void makeCourseCurrentForUnlimitedLessons(const LearningCourse& course) {
    dotenvServicePod().loadFromText(QStringLiteral("PRIVACY_POLICY_URL=a\nTOS_URL=b\nAPI_URL=http://127.0.0.1:1\n"
                                                   "API_ANON_KEY=k\nTAVIROL_API_URL=http://127.0.0.1:1\n"));
    // The overrides come before the preference save and handleUserChange, so these calls already
    // find the quiet versions.
    profileRemoteWriterPod.overrideWith(std::make_shared<LessonStartQuietWriter>());
    termStoreEventsPod.overrideWith(std::make_shared<LessonStartQuietEvents>());
    dictionaryWordsPod.overrideWith(std::make_shared<LessonStartQuietDictionary>());
    UserPreference prefs{QStringLiteral("user")};
    prefs.currentLearningCourseKey = course.courseKeyValue();
    prefs.flashcardLearningPreferences.isUnlimitedSession = true;
    prefs.flashcardLearningPreferences.deckFillingMode = FlashcardLearningDeckFillingMode::all;
    QCoro::waitFor(UserPreferenceRepository().updateUserPreferences(prefs));
    // user() is dereferenced, so fixture() must have signed the user in before this function runs.
    // The preferences are stored by now and name the course by its key.
    QCoro::waitFor(profileServicePod().handleUserChange(*currentUserPod().user()));
}

void BM_LessonStart_Unlimited(benchmark::State& state) {
    auto& f = fixture();
    makeCourseCurrentForUnlimitedLessons(f.course);
    if (!profileServicePod().currentCourse()) {
        state.SkipWithError("the course did not become current");
        return;
    }
    LearningManager& engine = learningProvider();
    std::vector<qint64> stalls;
    std::size_t cards = 0;
    for (auto _ : state) {
        const bench::UiGapMeter gaps;
        // The stack is not cleared between iterations, so a start after the first one meets
        // whatever the previous start left in the engine.
        const bool started = QCoro::waitFor(engine.prepareLearningCards());
        stalls.push_back(gaps.longestNsUntilNow());
        if (!started) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the lesson did not start");
            break;
        }
        cards = engine.cards().size();
    }
    engine.clearLearningStack();
    std::sort(stalls.begin(), stalls.end());
    state.counters["cards"] = static_cast<double>(cards);
    // The longest time the starting (interface) thread's event loop did not turn, over all
    // starts and the median start.
    state.counters["stall_ms"] = stalls.empty() ? 0.0 : static_cast<double>(stalls.back()) / 1e6;
    // For an even count, index size / 2 is the upper of the two middle values: four starts give
    // index 2, the third shortest.
    state.counters["stall_median_ms"] = stalls.empty() ? 0.0 : static_cast<double>(stalls[stalls.size() / 2]) / 1e6;
}
// No fixed count here: the library may call the function several times to find one, and the course
// is then made current again on each call.
BENCHMARK(BM_LessonStart_Unlimited)->Unit(benchmark::kMillisecond);

// The same two, run last, with SQLite's own checkpoint at commit in place of the database
// layer's checkpoint worker: the comparison the worker is measured against.
void BM_AnswerCard_Engine_CheckpointAtCommit(benchmark::State& state) {
    // From here on a commit that leaves 1000 or more pages in the write-ahead log runs a
    // checkpoint itself. The setting stays on the connection after the benchmark ends, so the
    // benchmarks that rely on the worker have to be registered earlier.
    sqlite3_wal_autocheckpoint(fixture().service->published()->raw(), 1000);
    BM_AnswerCard_Engine(state);
}
BENCHMARK(BM_AnswerCard_Engine_CheckpointAtCommit)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_AnswerCard_RawSqlite_CheckpointAtCommit(benchmark::State& state) {
    // Set again so that this benchmark also works when a filter runs it without the one above.
    sqlite3_wal_autocheckpoint(fixture().service->published()->raw(), 1000);
    BM_AnswerCard_RawSqlite(state);
}
BENCHMARK(BM_AnswerCard_RawSqlite_CheckpointAtCommit)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace tavirol
