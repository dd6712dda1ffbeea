// The local word dictionaries: English and Spanish files of 20,000 rows each. Parsing and
// joining them is worker-thread work (under 150 ms); the interface thread only swaps the
// finished map in, so its longest stall during a whole load should stay under 2 ms. Finding
// a Spanish word goes through the lower-cased index (under 0.05 ms), measured against the
// linear scan over every entry in the same run.
#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "platform/file_storage.h"
#include "services/logger/log_file.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/collections/local_files_manager.h"
#include "shared/utils/language_data_code.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

namespace tavirol {
namespace {

constexpr int kRows = 20'000;

// Remote files older than the local ones: the check downloads nothing.
class CurrentFilesStorage final : public FileStorage {
public:
    QString bucket() const override { return QStringLiteral("bench"); }
    QCoro::Task<StorageMetadata> metadata(StorageRef ref) override {
        co_return StorageMetadata{bucket(), ref.fullPath(), ref.name(), 1, Instant::fromMillis(1000)};
    }
    QCoro::Task<void> download(StorageRef, QString) override { co_return; }
};

struct Fixture {
    QTemporaryDir dir;
    QString enPath, esPath;

    Fixture() {
        clockPod.bind([] { return std::make_shared<SystemClock>(); });
        logFilePod.bind([folder = dir.path()] { return std::make_shared<LogFile>([folder] { return folder; }); });
        fileStoragePod.overrideWith(std::make_shared<CurrentFilesStorage>());
        SignedInUser user;
        user.uid = QStringLiteral("user");
        currentUserPod().signIn(user);
        QDir().mkpath(dir.path() + QStringLiteral("/dictionaries"));
        enPath = dir.path() + QStringLiteral("/dictionaries/en.csv");
        esPath = dir.path() + QStringLiteral("/dictionaries/es.csv");
        QByteArray en = "key,text,notes\r\n";
        QByteArray es = "key,translation,example\r\n";
        for (int i = 0; i < kRows; ++i) {
            const QByteArray n = QByteArray::number(i);
            en += "word-" + n + ",word " + n + ",\r\n";
            es += "word-" + n + ",Palabra " + n + ",\"Un ejemplo, el " + n + ".\"\r\n";
        }
        write(enPath, en);
        write(esPath, es);
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the bench file");
        f.write(bytes);
    }
    std::shared_ptr<CollectionNotifier> loadedNotifier() {
        localFilesPod.overrideWith(std::make_shared<LocalFilesManager>([path = dir.path()] { return path; }));
        auto notifier = std::make_shared<CollectionNotifier>();
        QCoro::waitFor(notifier->ensureWordsForLocales({LocaleCode(QStringLiteral("es"))}));
        return notifier;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// What the worker does on the first load: read both files and join the entries.
void BM_DictionaryWorkerParse(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto english = LocalFilesManager::readDictionaryRows(f.enPath);
        std::vector<DictionaryRows> translations{{QStringLiteral("es"), LocalFilesManager::readDictionaryRows(f.esPath)}};
        auto words = buildDictionaryWords(std::make_shared<LoadedDictionary>(), english, translations);
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_DictionaryWorkerParse)->Unit(benchmark::kMillisecond);

// Two loads through one notifier (the first one, then a refresh of the translations); the
// reported time is the longest stretch the interface thread was busy: a call itself, or one
// turn of the event loop while the worker parsed.
void BM_DictionaryUiThreadSwap(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        localFilesPod.overrideWith(std::make_shared<LocalFilesManager>([path = f.dir.path()] { return path; }));
        auto notifier = std::make_shared<CollectionNotifier>();
        double longest = 0;
        for (int load = 0; load < 2; ++load) {
            bool done = false;
            QElapsedTimer slice;
            slice.start();
            auto run = [](std::shared_ptr<CollectionNotifier> n, bool* flag) -> QCoro::Task<void> {
                auto loading = n->ensureWordsForLocales({LocaleCode(QStringLiteral("es"))});
                co_await loading;
                *flag = true;
            };
            auto task = run(notifier, &done);
            double ms = slice.nsecsElapsed() / 1e6;
            longest = std::max(longest, ms);
            while (!done) {
                slice.restart();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                ms = slice.nsecsElapsed() / 1e6;
                longest = std::max(longest, ms);
            }
        }
        if (notifier->words()->ordered.size() != static_cast<std::size_t>(kRows))
            state.SkipWithError("the dictionary did not load");
        state.SetIterationTime(longest / 1000.0);
        // Not measured: this notifier goes, and the event loop's leftovers with it.
        notifier.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
    }
}
BENCHMARK(BM_DictionaryUiThreadSwap)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The index: one hash lookup of the lower-cased text.
void BM_FindTermByTextIndexed(benchmark::State& state) {
    static auto notifier = fixture().loadedNotifier();
    const LocaleCode es(QStringLiteral("es"));
    const QString word = QStringLiteral("Palabra 17321");
    for (auto _ : state) {
        auto term = notifier->findTermByText(word, es);
        benchmark::DoNotOptimize(term);
        if (!term) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindTermByTextIndexed)->Unit(benchmark::kMicrosecond);

// The same question by walking every entry and lower-casing its translation.
void BM_FindTermByTextLinearScan(benchmark::State& state) {
    static auto notifier = fixture().loadedNotifier();
    const QString lower = QStringLiteral("Palabra 17321").toLower();
    const QString code = languageDataCode(QStringLiteral("es"));
    for (auto _ : state) {
        DictionaryTermRef found;
        for (const auto& term : notifier->words()->ordered) {
            if (term->getTranslation(code).value_or(QString()).toLower() == lower) {
                found = term;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        if (!found) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindTermByTextLinearScan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavirol
