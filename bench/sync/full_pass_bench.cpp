// One full sync of 50,000 changed terms against a started development backend: the engine
// runs passes (push, then download; at most 100 requests each) until no term is pending.
// The counter "ui_gap_ms" is the longest time the event loop went without turning while it
// ran, "ui_gap_cpu_ms" the most processor time the interface thread spent between two turns
// (the longest step, without the waits for a processor on a loaded machine), "passes" the
// number of passes it took.
#include "api/client_environment.h"
#include "api/public_api/public_api_service.h"
#include "api/user_terms/user_terms_api.h"
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/identity_token.h"
#include "shared/models/learning_course.h"
#include "shared/services/learning_courses_service.h"
#include "shared/services/words_sync/words_sync_repository.h"
#include "shared/services/words_sync/words_sync_service.h"
#include "support/bench_database.h"
#include "support/fake_client_environment.h"
#include "support/fake_debounce_timers.h"
#include "support/ui_gap_meter.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <sys/prctl.h>

namespace tavirol {
namespace {

constexpr int kPendingTerms = 50'000;
const QString kUser = QStringLiteral("u1");

// Tokens the backend accepts: signed with the key it was started with.
class BenchTokenSource final : public IdTokenSource {
public:
    explicit BenchTokenSource(QByteArray key) : signer_(std::move(key)) {}
    QCoro::Task<std::optional<QString>> idToken(bool) override {
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        co_return std::optional<QString>(signer_.issue({kUser, false, now, now + 3600}));
    }

private:
    IdentityTokenSigner signer_;
};

// A backend process on a free loopback port with a folder of its own; empty port: it did
// not start.
QString startBackend(QProcess& backend, const QString& folder, const QString& keyFile) {
    backend.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    backend.start(QStringLiteral(TAVIROL_DEV_BACKEND_EXE),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), folder,
                   QStringLiteral("--key"), keyFile});
    if (!backend.waitForStarted(10'000)) return {};
    QByteArray line;
    while (!line.contains('\n')) {
        if (!backend.waitForReadyRead(30'000)) return {};
        line += backend.readAllStandardOutput();
    }
    if (!line.startsWith("listening on 127.0.0.1:")) return {};
    return QString::fromLatin1(line.mid(23).trimmed());
}

void BM_FullPass50k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        test::bindFakeClientSources();
        debounceTimersPod.overrideWith(std::make_shared<test::ManualDebounceTimers>());
        const QString keyFile = dir.filePath(QStringLiteral("identity_token.key"));
        const QByteArray key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        QProcess backend;
        const QString port = startBackend(backend, dir.filePath(QStringLiteral("backend")), keyFile);
        if (port.isEmpty()) {
            state.SkipWithError("the development backend did not start");
            return;
        }
        auto api = std::make_shared<PublicApiService>(QStringLiteral("http://127.0.0.1:") + port,
                                                      HttpTimeouts{30'000, 30'000, 120'000});
        publicApiServicePod.overrideWith(api);
        currentUserPod().signIn(SignedInUser{.uid = kUser, .idTokens = std::make_shared<BenchTokenSource>(key)});

        auto service = bench::openBenchDatabase(dir.filePath(QStringLiteral("device")));
        auto& db = *service->published();
        LearningCourse course = LearningCourse::create(QStringLiteral("en-US"), QStringLiteral("en-US_es-ES"),
                                                       QStringLiteral("es-ES"), kUser);
        course.syncStatus = LearningCourseSyncStatus::pendingCreate;
        db.writeTxn([&] { db.collection<LearningCourse>().put(course); });
        // The course goes up through this run's backend (the application's course service
        // would keep the client of the first run's backend).
        QCoro::waitFor(
            LearningCoursesService(std::make_shared<LearningCoursesRepository>(), std::make_shared<UserDataApi>(api))
                .pushToServer());
        course = *db.collection<LearningCourse>().get(course.id);
        if (!course.remoteId) {
            state.SkipWithError("the course did not reach the backend");
            return;
        }
        db.writeTxn([&] {
            for (int i = 0; i < kPendingTerms; ++i) {
                const QString text = QStringLiteral("palabra %1").arg(i);
                const QString translation = QStringLiteral("word %1").arg(i);
                WordIsar t = WordIsar::create(kUser, {.course = course, .text = text, .translation = translation});
                t.information = TermInformation::create(QStringLiteral("es"), text, translation, QStringLiteral("en"));
                t.repetitions = QStringLiteral("1101");
                WordsSyncRepository::markChanged(t, true);
                WordIsarLinks::putWithLinks(db, t);
            }
        });

        WordsSyncCollaborators c;
        c.deleteWords = [](std::vector<std::int64_t>) -> QCoro::Task<void> { co_return; };
        c.reloadDeck = []() -> QCoro::Task<void> { co_return; };
        c.syncCourses = []() -> QCoro::Task<void> { co_return; };
        c.isBusy = [] { return false; };
        c.isEnabled = [] { return true; };
        auto engine = std::make_shared<WordsSyncService>(std::move(c), std::make_shared<UserTermsApi>(api));
        engine->setUser(kUser);
        WordsSyncRepository repo;
        int passes = 0;
        state.ResumeTiming();

        bench::UiGapMeter meter;
        bool pending = true;
        while (pending && passes < 10) {
            QCoro::waitFor(engine->sync());
            ++passes;
            pending = !QCoro::waitFor(repo.pendingWords(kUser, 1)).empty();
        }
        const qint64 gapNs = meter.longestNsUntilNow();
        const qint64 gapCpuNs = meter.longestCpuNsUntilNow();

        state.PauseTiming();
        state.counters["ui_gap_ms"] = static_cast<double>(gapNs) / 1e6;
        state.counters["ui_gap_cpu_ms"] = static_cast<double>(gapCpuNs) / 1e6;
        state.counters["passes"] = passes;
        if (pending) state.SkipWithError("terms were still pending after 10 passes");
        engine->dispose();
        engine.reset();
        publicApiServicePod.overrideWith(nullptr);
        debounceTimersPod.overrideWith(nullptr);
        currentUserPod().signOut();
        backend.terminate();
        if (!backend.waitForFinished(10'000)) backend.kill();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullPass50k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavirol
