/*
 * Serves a pair's map from a JSON file or from the backend. load looks at the file first and
 * answers from it whatever its age, starting refreshInBackground when the age is out of range;
 * without a usable file it waits for refresh. refresh fetches, parses and hands the raw answer to
 * writeCache, so both paths end in the same file. Trouble with the file is logged and swallowed,
 * while a failed fetch is logged and rethrown to whoever awaits it.
 */
#include "word_map_repository.h"

#include "api/api_json.h"
#include "base/time/clock.h"
#include "services/file_system/file_system_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavirol {

const Pod<WordMapRepository> wordMapRepositoryProvider([] {
    return std::make_shared<WordMapRepository>(
        dictionaryCollectionsApiPod.get(), [] { return fileSystemServicePod().appSupportDirectory(); },
        [] { return clockPod().now(); });
});

const FuturePodFamily<WordMapKey, WordMapDataRef> wordMapProvider(
    [](WordMapKey key) -> QCoro::Task<WordMapDataRef> {
        // The coroutine frame holds `repository` across the await, because load is a member
        // coroutine that goes on using the object after it suspends.
        auto repository = wordMapRepositoryProvider.get();
        auto loading = repository->load(std::move(key));
        WordMapDataRef map = co_await loading;
        co_return map;
    },
    FamilyDisposal::keep);

WordMapRepository::WordMapRepository(std::shared_ptr<DictionaryCollectionsApi> api,
                                     std::function<QString()> supportFolder, std::function<Instant()> now)
    : api_(std::move(api)), supportFolder_(std::move(supportFolder)), now_(std::move(now)) {}

QString WordMapRepository::pairName(const WordMapKey& key) {
    QString name = key.languageCode + QStringLiteral("__") + key.translationLanguageCode;
    // Replacing "/" and "." keeps the name a single path component. The loop works on UTF-16
    // units, so a character stored as a surrogate pair becomes two underscores.
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
                          u == '-';
        if (!kept) c = QLatin1Char('_');
    }
    return name;
}

QString WordMapRepository::cacheFile(const WordMapKey& key) const {
    return supportFolder_() + QStringLiteral("/word_map/") + pairName(key) + QStringLiteral(".json");
}

std::optional<WordMapRepository::Cached> WordMapRepository::readCache(const WordMapKey& key) const {
    try {
        const QString path = cacheFile(key);
        // No file is the ordinary first use of a pair and is not logged, unlike the failures
        // thrown below.
        if (!QFileInfo::exists(path)) return std::nullopt;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the file cannot be opened");
        const QByteArray text = file.readAll();
        if (json::nestedDeeperThan(text.toStdString(), json::kMaxNesting))
            throw std::runtime_error("the file is nested too deep");
        const Json parsed = Json::parse(text.constData(), text.constData() + text.size());
        if (!parsed.is_object()) return std::nullopt;
        std::int64_t savedMs = 0;
        // A missing or null "saved_at" leaves 0, which load finds far older than a day: the map is
        // still shown, but refreshed. A value of another type discards the file.
        if (auto it = parsed.find("saved_at"); it != parsed.end() && !it->is_null()) {
            if (!it->is_number()) throw std::runtime_error("\"saved_at\" is not a number");
            savedMs = json::integerPart<std::int64_t>(*it).value_or(0);
        }
        auto mapIt = parsed.find("map");
        if (mapIt == parsed.end() || !mapIt->is_object()) return std::nullopt;
        auto map = std::make_shared<const WordMapData>(WordMapData::fromJson(*mapIt));
        if (map->isEmpty()) return std::nullopt;
        return Cached{map, Instant::fromMillis(savedMs)};
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Could not read the saved word map"), LogError(e));
        return std::nullopt;
    }
}

void WordMapRepository::writeCache(const WordMapKey& key, const Json& map) const {
    try {
        const QString path = cacheFile(key);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) throw std::runtime_error("the folder cannot be made");
        Json content = Json::object();
        content["saved_at"] = now_().millis();
        // The answer is stored as sent, so readCache runs the same fromJson on it as refresh did.
        content["map"] = map;
        const std::string text = content.dump();
        // QSaveFile writes to a temporary file and replaces the target only in commit, so a
        // failure before that leaves the previous cache whole.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error(out.errorString().toStdString());
        if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
            throw std::runtime_error(out.errorString().toStdString());
        if (!out.commit()) throw std::runtime_error(out.errorString().toStdString());
    } catch (const std::exception& e) {
        // Not rethrown: refresh still returns the map it has just fetched.
        log_.error(QStringLiteral("Could not save the word map"), LogError(e));
    }
}

QCoro::Task<WordMapDataRef> WordMapRepository::refresh(WordMapKey key) {
    Json answer;
    WordMapDataRef map;
    try {
        auto fetching = api_->getWordMap(key.languageCode, key.translationLanguageCode);
        answer = co_await fetching;
        if (!answer.is_object()) throw FormatException(QStringLiteral("The word map is not an object"));
        map = std::make_shared<const WordMapData>(WordMapData::fromJson(answer));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Could not load the word map"), LogError(e));
        throw;
    }
    // An empty map is returned but does not replace a saved one that has words.
    if (!map->isEmpty()) writeCache(key, answer);
    co_return map;
}

// load drops this task without awaiting it, so no exception may leave it, and the repository must
// outlive it. The key is taken by value because the caller's copy may be gone before the fetch
// ends.
QCoro::Task<void> WordMapRepository::refreshInBackground(WordMapKey key) {
    try {
        auto refreshing = refresh(std::move(key));
        co_await refreshing;
    } catch (...) {
        // Logged by refresh; the old cache stays as it was.
    }
}

QCoro::Task<WordMapDataRef> WordMapRepository::load(WordMapKey key) {
    const auto cached = readCache(key);
    if (!cached) {
        auto refreshing = refresh(std::move(key));
        WordMapDataRef fresh = co_await refreshing;
        co_return fresh;
    }
    const std::int64_t age = now_().micros - cached->savedAt.micros;
    // A map saved exactly 24 hours ago is refreshed. One dated 4 minutes ahead gives an age of -4
    // minutes and passes; one 6 minutes ahead is refreshed.
    if (age >= kFreshMicros || age < -kFutureSlackMicros) {
        // The caller still gets the saved map below; the fetched one only reaches the file and is
        // seen by a later load.
        [[maybe_unused]] QCoro::Task<void> background = refreshInBackground(key);
    }
    WordMapDataRef map = cached->map;
    co_return map;
}

}  // namespace tavirol
