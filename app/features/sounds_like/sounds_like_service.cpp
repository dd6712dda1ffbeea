/*
 * Answers respelling questions from a bounded cache and sends the unknown ones to the dictionaries
 * API in batches. spell() looks in the cache, then joins a question already under way, and
 * otherwise queues a new one; the batch timer calls flush(), which groups the queue and starts
 * sendSlice() for each slice. sendSlice() records the answers and resolves the promises the
 * callers wait on, and a second timer writes the cache to the key-value store. The query key ties
 * all of this together, so queries must be normalised through soundsLikeQuery() to share an
 * answer.
 */
#include "features/sounds_like/sounds_like_service.h"

#include "api/dictionaries/dictionaries_api.h"
#include "platform/key_value_store.h"

#include <QCoroFuture>
#include <QRegularExpression>

namespace tavirol {

namespace {

// Cuts at the first hyphen or underscore: "en-US" and "pt_BR" become "en" and "pt". A code that
// starts with a separator becomes empty, which soundsLikeQuery() rejects.
QString baseCode(const QString& code) {
    const QString t = code.trimmed();
    qsizetype cut = t.size();
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'-' || t[i] == u'_') {
            cut = i;
            break;
        }
    }
    return t.left(cut).toLower();
}

// For "/a/ • /b/" the split gives "/a/" and the trimming leaves "a". Slashes, brackets and spaces
// go only from the two ends; those inside the variant stay.
QString firstVariant(const QString& transcription) {
    static const QRegularExpression separator(QStringLiteral("\\s*[•·]\\s*"));
    QString first = transcription.split(separator).value(0);
    auto edge = [](QChar c) { return c.isSpace() || c == u'/' || c == u'[' || c == u']'; };
    qsizetype from = 0, to = first.size();
    while (from < to && edge(first[from])) ++from;
    while (to > from && edge(first[to - 1])) --to;
    return first.mid(from, to - from);
}

}  // namespace

QString SoundsLikeQuery::key() const {
    const QChar sep(0x0001);
    return languageCode + sep + readerLanguageCode + sep + text + sep + transcription;
}

std::optional<SoundsLikeQuery> soundsLikeQuery(const QString& languageCode, const QString& readerLanguageCode,
                                               const QString& text, const QString& transcription) {
    const QString term = text.trimmed();
    const QString language = baseCode(languageCode);
    QString reader = baseCode(readerLanguageCode);
    // The base code alone would merge the Chinese variants, so the full code is kept with its
    // separator unified: "zh_TW" becomes "zh-TW". Letter case is left as given here, so codes that
    // differ in case make different keys.
    if (reader == QLatin1String("zh")) reader = readerLanguageCode.trimmed().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (term.isEmpty() || language.isEmpty() || reader.isEmpty()) return std::nullopt;
    return SoundsLikeQuery{language, reader, term, firstVariant(transcription)};
}

std::optional<SoundsLikeQuery> soundsLikeQueryOf(const std::optional<TermInformation>& details) {
    if (!details) return std::nullopt;
    return soundsLikeQuery(details->language, details->translationLanguage, details->text,
                           details->displayTranscription().value_or(QString()));
}

SoundsLikeService::SoundsLikeService(Respell respell, SoundsLikeSettings settings, QObject* parent)
    : QObject(parent), respell_(std::move(respell)), settings_(settings) {
    batchTimer_.setSingleShot(true);
    batchTimer_.setInterval(settings_.batchMs);
    connect(&batchTimer_, &QTimer::timeout, this, &SoundsLikeService::flush);
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(settings_.saveMs);
    connect(&saveTimer_, &QTimer::timeout, this, &SoundsLikeService::save);
}

void SoundsLikeService::ensureLoaded() {
    if (loaded_) return;
    // Set before reading, so that a failed or unusable read is not repeated on every call.
    loaded_ = true;
    try {
        const auto saved = keyValueStorePod().getString(kSoundsLikeSpellingsKey);
        if (!saved || saved->isEmpty()) return;
        // With exceptions off, malformed text gives a discarded value, which the object check
        // below turns away; the cache then starts empty.
        const Json j = Json::parse(saved->toStdString(), nullptr, false);
        if (!j.is_object()) return;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.value().is_string()) continue;
            const QString value = QString::fromStdString(it.value().get<std::string>());
            if (!value.isEmpty()) store(QString::fromStdString(it.key()), value);
        }
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Reading saved spellings failed"), LogError(e));
    }
}

// Does not load the saved spellings itself, so it finds them only after a first spell() has run
// ensureLoaded().
std::optional<QString> SoundsLikeService::peek(const SoundsLikeQuery& query) const {
    const QString key = query.key();
    if (const auto it = index_.find(key); it != index_.end()) return it->second->second;
    if (misses_.contains(key)) return QString();
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> SoundsLikeService::spell(SoundsLikeQuery query) {
    ensureLoaded();
    const QString key = query.key();
    if (auto known = peek(query)) co_return known;
    QFuture<Result> future;
    // underWay_ holds a key from queueing until its answer, so a second caller shares the future
    // whether the question is still waiting or already sent.
    if (const auto it = underWay_.find(key); it != underWay_.end()) {
        future = it->second;
    } else {
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        future = promise->future();
        underWay_[key] = future;
        waitingOrder_.push_back(key);
        waiting_[key] = Waiting{promise, std::move(query)};
        // A running timer is not restarted: the first question of a batch sets the deadline, and a
        // steady flow of new ones cannot push it back.
        if (!batchTimer_.isActive()) batchTimer_.start();
    }
    const Result answer = co_await future;
    co_return answer;
}

// Each spell() runs at once up to its first suspension, so all new questions are queued before
// control returns to the event loop and the batch timer can fire. They therefore leave in the same
// flush.
void SoundsLikeService::prefetch(const std::vector<SoundsLikeQuery>& queries) {
    for (const auto& q : queries) {
        auto running = spell(q);  // goes on after the task object is gone
    }
}

void SoundsLikeService::flush() {
    // The queue is emptied before anything is sent, so a question that arrives from here on starts
    // a new batch. Each key stands in the order once, because underWay_ stops a second entry;
    // moving its Waiting out below is therefore fine.
    auto order = std::exchange(waitingOrder_, {});
    auto waiting = std::exchange(waiting_, {});
    // Grouped by language pair in the order of first appearance, then sliced.
    std::vector<std::pair<std::pair<QString, QString>, std::vector<Waiting>>> groups;
    for (const auto& key : order) {
        auto& w = waiting.at(key);
        const std::pair pair{w.query.languageCode, w.query.readerLanguageCode};
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == pair; });
        if (group == groups.end()) group = groups.insert(groups.end(), {pair, {}});
        group->second.push_back(std::move(w));
    }
    for (auto& [pair, items] : groups) {
        // With 50 items a request, 120 questions of one pair go out as 50, 50 and 20.
        // itemsPerRequest must be above zero, or from would not advance.
        for (std::size_t from = 0; from < items.size(); from += settings_.itemsPerRequest) {
            const std::size_t to = std::min(items.size(), from + settings_.itemsPerRequest);
            std::vector<Waiting> slice(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(from)),
                                       std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(to)));
            sendSlice(pair.first, pair.second, std::move(slice));  // runs on; slices do not wait for one another
        }
    }
}

// The parameters are taken by value because the coroutine outlives the locals of flush() that they
// come from.
QCoro::Task<void> SoundsLikeService::sendSlice(QString languageCode, QString readerLanguageCode,
                                               std::vector<Waiting> slice) {
    std::vector<RespellItem> items;
    items.reserve(slice.size());
    for (const auto& w : slice) items.push_back({w.query.text, w.query.transcription});
    std::vector<QString> answers;
    try {
        QCoro::Task<std::vector<QString>> call = respell_(languageCode, readerLanguageCode, std::move(items));
        answers = co_await std::move(call);
    } catch (const std::exception& e) {
        // A failure resolves the whole slice with none and is not put in misses_, so a later
        // spell() asks again.
        for (const auto& w : slice) complete(w.query.key(), w.promise, std::nullopt);
        log_.warning(QStringLiteral("Getting spellings failed"), LogError(e));
        co_return;
    }
    bool stored = false;
    for (std::size_t i = 0; i < slice.size(); ++i) {
        const QString key = slice[i].query.key();
        // Answers match items by position. When fewer come back than were asked for, the remaining
        // items count as having no respelling.
        const QString respelling = i < answers.size() ? answers[i].trimmed() : QString();
        if (respelling.isEmpty()) {
            // Misses are held in memory only; save() writes just cache_, so they are asked for
            // again in the next run.
            misses_.insert(key);
        } else {
            store(key, respelling);
            stored = true;
        }
        // Called after the answer is recorded, so that a key leaving underWay_ is already known to
        // peek() and is not sent a second time.
        complete(key, slice[i].promise, respelling);
    }
    if (stored) scheduleSave();
}

void SoundsLikeService::complete(const QString& key, const std::shared_ptr<QPromise<Result>>& promise,
                                 const Result& result) {
    // Removed before the promise is finished, so that after a failure a new caller queues a fresh
    // question instead of joining the finished one.
    underWay_.erase(key);
    promise->addResult(result);
    promise->finish();
}

void SoundsLikeService::store(const QString& key, const QString& respelling) {
    // Storing a known key again moves it to the back, which makes it the newest. index_ can hold
    // list iterators because adding or erasing other entries leaves them valid.
    if (const auto it = index_.find(key); it != index_.end()) {
        cache_.erase(it->second);
        index_.erase(it);
    }
    cache_.emplace_back(key, respelling);
    index_[key] = std::prev(cache_.end());
    while (cache_.size() > settings_.maxEntries) {
        // The index entry goes first, since its key is read from the list node that pop_front()
        // destroys.
        index_.erase(cache_.front().first);
        cache_.pop_front();
    }
}

// start() on a running timer begins the interval again, so answers that arrive close together are
// saved once, after the last of them.
void SoundsLikeService::scheduleSave() { saveTimer_.start(); }

void SoundsLikeService::save() {
    try {
        Json j = Json::object();
        // The whole cache is written each time, so entries dropped from it disappear from the
        // saved text too.
        for (const auto& [key, value] : cache_) j[key.toStdString()] = value.toStdString();
        keyValueStorePod().setString(kSoundsLikeSpellingsKey, QString::fromStdString(j.dump()));
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Saving spellings failed"), LogError(e));
    }
}

const Pod<SoundsLikeService> soundsLikeServicePod([] {
    return std::make_shared<SoundsLikeService>(
        [](QString languageCode, QString readerLanguageCode, std::vector<RespellItem> items) {
            return dictionariesApiPod().respell(std::move(items), std::move(languageCode), std::move(readerLanguageCode));
        });
});

namespace {
// Stands for a failed answer, which the family does not keep.
class NoRespellingError : public AppError {
public:
    NoRespellingError() : AppError(QStringLiteral("no respelling")) {}
};
}  // namespace

const FuturePodFamily<SoundsLikeQuery, QString> soundsLikePod(
    [](SoundsLikeQuery query) -> QCoro::Task<QString> {
        auto service = soundsLikeServicePod.get();
        QCoro::Task<std::optional<QString>> call = service->spell(std::move(query));
        const std::optional<QString> answer = co_await std::move(call);
        // An empty text is a valid value and passes through; only none becomes an error.
        if (!answer) throw NoRespellingError();
        co_return *answer;
    },
    FamilyDisposal::autoDisposeUnlessLoaded);

}  // namespace tavirol
