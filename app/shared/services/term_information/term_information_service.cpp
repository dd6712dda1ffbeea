/*
 * Resolves terms through the dictionary, reports progress by callback, and completes and stores
 * records. A plain lookup goes from getOrGenerateTermInformation through resolveTermInformation
 * and convertLookup to cachedRequest, which shares one network request among equal callers; the
 * raw answer is then mapped on a worker thread. The progressive lookup calls its two endpoints
 * directly and takes the cached path only as a fallback. Cancellation travels upwards as an
 * exception, while other lookup failures turn into an empty result or an error status. The caches
 * sit in a shared State that running requests keep alive.
 */
#include "shared/services/term_information/term_information_service.h"

#include "base/async/in_background.h"

#include "api/api_json.h"
#include "base/time/clock.h"
#include "shared/repositories/term_information_repository.h"
#include "shared/services/profile_service.h"
#include "shared/services/shared_run.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <map>

namespace tavirol {

// The switch has no default label, so a compiler can warn when a new status lacks a name. The
// return after it serves values outside the enumeration.
QString toString(AsynchorousActionStatus status) {
    switch (status) {
        case AsynchorousActionStatus::idle: return QStringLiteral("idle");
        case AsynchorousActionStatus::fetching: return QStringLiteral("fetching");
        case AsynchorousActionStatus::partialCompleted: return QStringLiteral("partialCompleted");
        case AsynchorousActionStatus::completed: return QStringLiteral("completed");
        case AsynchorousActionStatus::saving: return QStringLiteral("saving");
        case AsynchorousActionStatus::error: return QStringLiteral("error");
        case AsynchorousActionStatus::backgroundError: return QStringLiteral("backgroundError");
        case AsynchorousActionStatus::validationError: return QStringLiteral("validationError");
    }
    return QStringLiteral("idle");
}

QString toString(TermResolutionSource source) {
    switch (source) {
        case TermResolutionSource::lookup: return QStringLiteral("TermResolutionSource.lookup");
        case TermResolutionSource::lookupPair: return QStringLiteral("TermResolutionSource.lookupPair");
        case TermResolutionSource::reverseLookup: return QStringLiteral("TermResolutionSource.reverseLookup");
        case TermResolutionSource::senseDetails: return QStringLiteral("TermResolutionSource.senseDetails");
    }
    return {};
}

// Rethrows the stored exception to look at its type, as an exception_ptr gives no other access to
// it. A null pointer and exceptions of other types count as no cancellation, so the callers treat
// those as ordinary failures.
bool isCancellation(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpException& e) {
        return e.kind() == HttpFailureKind::cancel;
    } catch (...) {
        return false;
    }
}

// Decides whether a failed first step of the progressive lookup is retried through the older
// lookup. Status 404 or 405 is enough. Status 500 counts only when the JSON body carries the one
// message below, compared without regard to case and outer spaces. A 503, a 500 with another
// message, or a failure without a response gives false, and the lookup then ends with an error.
bool shouldFallbackToLegacyForwardLookup(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const HttpException& e) {
        const auto status = e.statusCode();
        if (!e.response() || !status) return false;
        if (*status == 404 || *status == 405) return true;
        if (*status != 500) return false;
        const Json& body = e.responseData();
        if (!body.is_object()) return false;
        const auto it = body.find("message");
        if (it == body.end() || !it->is_string()) return false;
        return QString::fromStdString(it->get<std::string>()).trimmed().toLower() ==
               QLatin1String("progressive lookup session error");
    } catch (...) {
        return false;
    }
}

namespace {

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

HttpException cancelled(const QString& reason) {
    return HttpException(HttpFailureKind::cancel,
                         reason.isEmpty() ? QStringLiteral("The request was cancelled")
                                          : QStringLiteral("The request was cancelled: ") + reason,
                         HttpRequest{});
}

// A QObject deleted on the next turn of the event loop, so that one emitting a signal may
// be released by the code its signal resumes.
template <class T>
std::shared_ptr<T> makeLater() {
    return std::shared_ptr<T>(new T, [](T* object) { object->deleteLater(); });
}

template <class T>
struct Timed {
    T value;
    Instant expiresAt;
};

// One running request and those waiting for it. The token belongs to the request and not to a
// caller, so that one caller's cancellation need not stop the others. The value is set only on
// success; on failure the run carries the error.
template <class T>
struct InFlight {
    std::shared_ptr<SharedRun> run = makeLater<SharedRun>();
    std::shared_ptr<CancelToken> token = makeLater<CancelToken>();
    std::optional<T> value;
    int waiting = 0;
};

template <class T>
struct CacheMaps {
    std::map<QString, Timed<T>> cache;
    std::map<QString, std::shared_ptr<InFlight<T>>> inFlight;
    void clear() {
        cache.clear();
        inFlight.clear();
    }
};

using Emit = std::function<void(const TermLookupUpdate&)>;

TermLookupUpdate update(AsynchorousActionStatus status, std::optional<DictionaryTermInformationBundle> bundle = {},
                        std::optional<DictionaryValidationError> validation = {}) {
    return TermLookupUpdate{std::move(bundle), status, std::move(validation)};
}

// Turns one lookup answer into a result; none when no sense fits.
std::optional<TermResolutionResult> convertAnswer(DictionaryLookupMode mode, const QString& query,
                                                  const std::optional<QString>& expected,
                                                  std::optional<TermLexicalCategory> category,
                                                  TermResolutionSource source, const DictionaryLookupResponse& response,
                                                  const QString& originCode, const QString& translationCode) {
    // A refusal by the dictionary is a result of its own and not an empty one, so
    // resolveTermInformation stops at it and does not try the next kind of lookup.
    if (response.validationError) return TermResolutionResult{std::nullopt, response.validationError, source};
    const auto selection = DictionaryTermInformationMapper::selectBestSense(mode, query, response, expected);
    if (!selection) return std::nullopt;
    const DictionaryMappingContext context{mode, query, expected, originCode, translationCode};
    auto bundle = DictionaryTermInformationMapper::mapBundle(context, response, *selection);
    // The requested category only fills a gap; a category found by the dictionary is kept.
    if (category && *category != TermLexicalCategory::unknown &&
        bundle.main.lexicalCategory == TermLexicalCategory::unknown)
        bundle.main.lexicalCategory = *category;
    return TermResolutionResult{std::move(bundle), std::nullopt, source};
}

// Choosing the sense and mapping the answer run on a worker thread: a complete answer holds
// hundreds of senses, and the interface thread must keep turning while the user types.
QCoro::Task<std::optional<TermResolutionResult>> convertInBackground(
    DictionaryLookupMode mode, QString query, std::optional<QString> expected,
    std::optional<TermLexicalCategory> category, TermResolutionSource source, DictionaryLookupResponse response,
    QString originCode, QString translationCode) {
    // The inputs are captured by value, so the worker does not depend on the caller's variables.
    // The selection points into the response, so choosing and mapping happen in the same call,
    // while the captured response is alive.
    QCoro::Task<std::optional<TermResolutionResult>> converting = inBackground([=, response = std::move(response)] {
        return convertAnswer(mode, query, expected, category, source, response, originCode, translationCode);
    });
    co_return co_await converting;
}

}  // namespace

// Held by shared pointer and handed to the request coroutines, so a request that outlives the
// service can still write its answer and wake its waiters.
struct TermInformationService::State {
    TermInformationSettings settings;
    QString cacheScope;
    CacheMaps<DictionaryLookupResponse> lookups;
    CacheMaps<DictionarySenseDetailsResponse> senses;
    DevLogger log{QStringLiteral("TermInformationService")};
};

namespace {

template <class T>
using Start = std::function<QCoro::Task<T>(std::shared_ptr<CancelToken>)>;

template <class T, class S>
QCoro::Task<void> runShared(std::shared_ptr<S> state, CacheMaps<T> S::*maps, QString key,
                            std::shared_ptr<InFlight<T>> entry, Start<T> start, Instant startedAt) {
    // The expiry counts from the start of the request and not from the arrival of the answer:
    // started at second 100 with cacheSeconds 60, an answer that arrives at 105 expires at 160. A
    // failure is not cached, so the next caller sends a new request.
    std::exception_ptr failure;
    try {
        QCoro::Task<T> task = start(entry->token);
        T value = co_await task;
        ((*state).*maps).cache.insert_or_assign(key, Timed<T>{value, startedAt.addSeconds(state->settings.cacheSeconds)});
        entry->value = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    auto& inFlight = ((*state).*maps).inFlight;
    // The key may by now be gone, after clearing or cancelling, or belong to a newer request, so
    // the entry is erased only if it is still this one.
    if (auto it = inFlight.find(key); it != inFlight.end() && it->second == entry) inFlight.erase(it);
    // This comes last: waiters resumed here read entry->value, and one that asks again for the
    // same key must not join a request that has ended.
    entry->run->finish(failure);
}

// The cached, shared request of one answer type (see the header).
template <class T, class S>
QCoro::Task<T> cachedRequest(std::shared_ptr<S> state, CacheMaps<T> S::*maps, QString key, Start<T> start,
                             std::shared_ptr<CancelToken> callerToken) {
    auto& m = (*state).*maps;
    const Instant now = clockPod().now();
    // Expired answers of every key are dropped on each call, which keeps the cache from growing
    // without end. An answer that expires exactly now survives this line but fails the next test,
    // and the new answer then replaces it.
    std::erase_if(m.cache, [&now](const auto& item) { return item.second.expiresAt < now; });
    if (auto it = m.cache.find(key); it != m.cache.end() && it->second.expiresAt > now) {
        state->log.debug(QStringLiteral("🧩 resolver:cache-hit key=") + key);
        T cached = it->second.value;  // a copy: co_return moves from what it is given
        co_return cached;
    }
    // Checked after the cache, so a cancelled caller still gets an answer that is already there
    // but does not start or join a request.
    if (callerToken && callerToken->isCancelled()) throw cancelled(callerToken->reason());
    std::shared_ptr<InFlight<T>> entry;
    if (auto it = m.inFlight.find(key); it != m.inFlight.end()) {
        state->log.debug(QStringLiteral("🧩 resolver:in-flight key=") + key);
        entry = it->second;
    } else {
        state->log.debug(QStringLiteral("🌐 resolver:cache-miss key=") + key);
        entry = std::make_shared<InFlight<T>>();
        // The entry goes into the map before the request starts. A QCoro task runs at once up to
        // its first suspension, so runShared may finish inside this call, and it must find the
        // entry to erase it.
        m.inFlight.emplace(key, entry);
        auto running = runShared<T, S>(state, maps, key, entry, std::move(start), now);
    }
    ++entry->waiting;
    // A request that has already finished will not signal again, so waiting for it here would
    // never end.
    if (!entry->run->done) {
        // Each waiter gets a wake-up object of its own, opened either by the end of the request or
        // by the caller's cancellation, whichever comes first. The weak pointer keeps the
        // connections from holding it alive, and the test of done keeps the second event from
        // finishing it twice.
        auto wake = makeLater<SharedRun>();
        const auto open = [weak = std::weak_ptr(wake)] {
            if (auto w = weak.lock(); w && !w->done) w->finish(nullptr);
        };
        QObject::connect(entry->run.get(), &SharedRun::finished, wake.get(), open);
        if (callerToken) QObject::connect(callerToken.get(), &CancelToken::cancelled, wake.get(), open);
        QCoro::Task<void> settled = wake->settle();
        co_await settled;
    }
    --entry->waiting;
    // Without a caller token only the end of the request can wake this waiter, so reaching this
    // branch means that callerToken is set. With two waiters, the first to cancel leaves the count
    // at 1 and the request runs on; the second brings it to 0 and stops it.
    if (!entry->run->done) {
        // This caller cancelled. The request goes on while anyone else waits for it.
        if (entry->waiting == 0) {
            // The entry leaves the map before its token is cancelled, so a new caller with the
            // same key starts a fresh request and does not join the cancelled one.
            auto& inFlight = ((*state).*maps).inFlight;
            if (auto it = inFlight.find(key); it != inFlight.end() && it->second == entry) inFlight.erase(it);
            entry->token->cancel(callerToken->reason());
        }
        throw cancelled(callerToken->reason());
    }
    // Every remaining waiter gets the same failure.
    if (entry->run->error) std::rethrow_exception(entry->run->error);
    T shared = *entry->value;  // a copy: every waiter reads the same answer
    co_return shared;
}

}  // namespace

TermInformationService::TermInformationService(std::shared_ptr<DictionariesApi> api,
                                               std::shared_ptr<TermInformationRepository> repository,
                                               TermInformationSettings settings)
    : api_(std::move(api)), repository_(std::move(repository)), state_(std::make_shared<State>()) {
    state_->settings = settings;
}

TermInformationService::~TermInformationService() = default;

// Requests under way are not stopped: their waiters hold the entries and still get their answers,
// but later callers no longer join them. Such a request still caches its answer when it ends. The
// keys contain both language codes, so that answer cannot serve another pair.
void TermInformationService::clearResolutionCache() {
    state_->lookups.clear();
    state_->senses.clear();
}

QCoro::Task<std::optional<TermResolutionResult>> TermInformationService::convertLookup(
    DictionaryLookupMode mode, QString query, std::optional<QString> expected,
    std::optional<TermLexicalCategory> category, TermResolutionSource source, QString originCode,
    QString translationCode, QString cacheKey,
    std::function<QCoro::Task<DictionaryLookupResponse>(std::shared_ptr<CancelToken>)> start,
    std::shared_ptr<CancelToken> cancelToken) {
    // Fetches through the cache, then maps the answer with this caller's own query. The cache
    // holds raw answers, so callers who typed "Haus" and "haus" share one request, and yet each
    // gets a headword proposal that suits its own spelling.
    std::exception_ptr failure;
    std::optional<TermResolutionResult> result;
    try {
        QCoro::Task<DictionaryLookupResponse> task = cachedRequest<DictionaryLookupResponse, State>(
            state_, &State::lookups, cacheKey, std::move(start), cancelToken);
        DictionaryLookupResponse response = co_await task;
        QCoro::Task<std::optional<TermResolutionResult>> converting = convertInBackground(
            mode, query, expected, category, source, std::move(response), originCode, translationCode);
        result = co_await converting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Cancellation has to reach the caller as it is. Turned into an empty result, it would
        // make resolveTermInformation go on to the next lookup for someone who no longer wants it.
        // Other failures do become an empty result, which lets that next lookup run.
        if (isCancellation(failure)) std::rethrow_exception(failure);
        log_.warning(QStringLiteral("resolver:lookup-fallback source=") + toString(source) + QStringLiteral(" query=\"") +
                         query + QLatin1Char('"'),
                     errorText(failure));
        co_return std::nullopt;
    }
    co_return result;
}

QCoro::Task<std::optional<TermResolutionResult>> TermInformationService::resolveTermInformation(
    TermResolutionRequest request, std::shared_ptr<CancelToken> cancelToken) {
    const QString scope = LanguagePairX::stringValue(request.pair);
    // The cache serves one language pair at a time; a change of pair empties it before the first
    // request for the new pair.
    if (scope != state_->cacheScope) {
        state_->cacheScope = scope;
        clearResolutionCache();
    }
    const QString o = LocaleX::fullLanguageCode(request.pair.originLanguage);
    const QString t = LocaleX::fullLanguageCode(request.pair.translationLanguage);
    const QString text = request.text.trimmed();
    const QString translation = request.translation.trimmed();
    auto api = api_;

    // The attempts run from the most exact to the least: the known sense, then text with
    // translation, then one side alone. A failure other than cancellation moves on to the next
    // attempt.
    if (request.senseId && *request.senseId >= 1) {
        const std::int64_t id = *request.senseId;
        std::exception_ptr failure;
        std::optional<TermResolutionResult> result;
        try {
            Start<DictionarySenseDetailsResponse> start = [api, o, id, t](std::shared_ptr<CancelToken>) {
                return api->getSenseDetails(o, id, t);
            };
            QCoro::Task<DictionarySenseDetailsResponse> task = cachedRequest<DictionarySenseDetailsResponse, State>(
                state_, &State::senses,
                QStringLiteral("sense|%1|%2|%3").arg(id).arg(o, t), std::move(start), {});
            const DictionarySenseDetailsResponse details = co_await task;
            auto bundle =
                SenseDetailsMapper::mapSenseDetailsToBundle(request.lexicalCategory, text, translation, o, details, t);
            const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
            log_.debug(QStringLiteral("🧠 resolver:source=sense_details id=%1 definition=%2 example=%3 synonyms=%4 "
                                      "antonyms=%5 collocations=%6")
                           .arg(id)
                           .arg(flag(!bundle.main.definition.isEmpty()), flag(!bundle.main.example.isEmpty()))
                           .arg(bundle.main.synonyms.size())
                           .arg(bundle.main.antonyms.size())
                           .arg(bundle.main.collocations.size()));
            result = TermResolutionResult{std::move(bundle), std::nullopt, TermResolutionSource::senseDetails};
        } catch (...) {
            failure = std::current_exception();
        }
        // The failure is handled after the catch block because C++ does not allow co_await inside
        // a handler, and the attempts below have to await.
        if (result) co_return result;
        if (isCancellation(failure)) std::rethrow_exception(failure);
        log_.warning(QStringLiteral("resolver:sense-details-fallback id=%1").arg(id), errorText(failure));
    }

    if (!text.isEmpty() && !translation.isEmpty()) {
        const QString pos =
            request.lexicalCategory ? TermLexicalCategories::backendCode(*request.lexicalCategory).trimmed() : QString();
        // The key is lower-cased but the request sends the text as typed, so spellings that differ
        // only in case share the answer to whichever came first. For "Haus" and "house" without a
        // category, the key is "pair", the two codes, "haus", "house" and an empty last part.
        const QString key = QStringList{QStringLiteral("pair"), o, t, text.toLower(), translation.toLower(), pos.toLower()}
                                .join(QLatin1Char('|'));
        Start<DictionaryLookupResponse> start = [api, text, translation, pos, o, t](std::shared_ptr<CancelToken> c) {
            return api->lookupPair(text, translation, pos, o, t, std::move(c));
        };
        auto task = convertLookup(DictionaryLookupMode::forward, text, translation, request.lexicalCategory,
                                  TermResolutionSource::lookupPair, o, t, key, std::move(start), cancelToken);
        auto result = co_await task;
        if (result) co_return result;
    }

    // Reverse applies only when there is no text. If the pair lookup above gave nothing, the text
    // is looked up alone, and the translation then only steers the choice of sense.
    const bool reverse = text.isEmpty() && !translation.isEmpty();
    const QString query = reverse ? translation : text;
    if (query.isEmpty()) co_return std::nullopt;
    if (reverse) {
        const QString key = QStringList{QStringLiteral("reverse"), o, t, query.toLower()}.join(QLatin1Char('|'));
        Start<DictionaryLookupResponse> start = [api, query, o, t](std::shared_ptr<CancelToken> c) {
            return api->reverseLookup(query, o, t, std::move(c));
        };
        // The query is also passed as the expected translation, because in this direction the user
        // typed the translation. A sense whose first translation equals it is taken at once, and
        // it stands in when the chosen sense has none.
        auto task = convertLookup(DictionaryLookupMode::reverse, query, query, request.lexicalCategory,
                                  TermResolutionSource::reverseLookup, o, t, key, std::move(start), cancelToken);
        co_return co_await task;
    }
    const QString key = QStringList{QStringLiteral("lookup"), o, t, query.toLower()}.join(QLatin1Char('|'));
    Start<DictionaryLookupResponse> start = [api, query, o, t](std::shared_ptr<CancelToken> c) {
        return api->lookup(query, o, t, std::move(c));
    };
    // None and an empty string must not be mixed up: none means that no translation is expected,
    // and the choice falls to the lemma or to the first sense with content.
    const std::optional<QString> expected = translation.isEmpty() ? std::nullopt : std::optional(translation);
    auto task = convertLookup(DictionaryLookupMode::forward, query, expected, request.lexicalCategory,
                              TermResolutionSource::lookup, o, t, key, std::move(start), cancelToken);
    co_return co_await task;
}

// Sends exactly one final update for a result. A missing result and a result with neither bundle
// nor refusal both become an error, and a refusal is tested before the bundle.
void TermInformationService::emitResolution(const std::optional<TermResolutionResult>& result,
                                            std::optional<TermLexicalCategory> category, const Emit& deliver) const {
    if (!result) {
        deliver(update(AsynchorousActionStatus::error));
        return;
    }
    if (result->validationError) {
        const auto& e = *result->validationError;
        log_.warning(QStringLiteral("🚫 lookup:validation-error code=") + e.code + QStringLiteral(" detected=") +
                     e.detectedLanguage.value_or(QStringLiteral("null")) + QStringLiteral(" expected=") +
                     e.expectedLanguage.value_or(QStringLiteral("null")));
        deliver(update(AsynchorousActionStatus::validationError, std::nullopt, e));
        return;
    }
    if (result->bundle) {
        auto bundle = *result->bundle;
        if (category && *category != TermLexicalCategory::unknown &&
            bundle.main.lexicalCategory == TermLexicalCategory::unknown)
            bundle.main.lexicalCategory = *category;
        log_.debug(QStringLiteral("✅ resolver:completed source=") + toString(result->source) + QStringLiteral(" main=\"") +
                   bundle.main.text + QStringLiteral("\" alternatives=") + QString::number(bundle.alternatives.size()));
        deliver(update(AsynchorousActionStatus::completed, std::move(bundle)));
        return;
    }
    log_.debug(QStringLiteral("⚠️ lookup:no-bundle source=") + toString(result->source));
    deliver(update(AsynchorousActionStatus::error));
}

QCoro::Task<void> TermInformationService::getOrGenerateTermInformation(
    std::shared_ptr<CancelToken> cancelToken, std::optional<TermLexicalCategory> lexicalCategory, bool progressiveLookup,
    QString text, std::optional<QString> translation, std::function<void(const TermLookupUpdate&)> deliver) {
    // The pair is read once, so a change of course during the lookup does not mix languages within
    // it.
    const LanguagePair pair = currentLanguagePairProvider().value();
    const QString trimmedText = text.trimmed();
    const QString trimmedTranslation = translation.value_or(QString()).trimmed();
    const QString label = trimmedText.isEmpty() ? trimmedTranslation : trimmedText;
    log_.debug(QStringLiteral("🔄 lookup:init query=\"") + label + QStringLiteral("\" pair=") +
               LanguagePairX::stringValue(pair));
    // Idle comes before the test for empty input, so even a query of blanks delivers two updates,
    // idle and then error.
    deliver(update(AsynchorousActionStatus::idle));
    if (trimmedText.isEmpty() && trimmedTranslation.isEmpty()) {
        log_.debug(QStringLiteral("⛔ lookup:skip-empty query"));
        deliver(update(AsynchorousActionStatus::error));
        co_return;
    }
    deliver(update(AsynchorousActionStatus::fetching));
    std::exception_ptr failure;
    try {
        // The two-step lookup takes only text, so a given translation sends the request down the
        // ordinary path, where the translation can guide the choice of sense.
        if (progressiveLookup && !trimmedText.isEmpty() && trimmedTranslation.isEmpty()) {
            QCoro::Task<void> task = progressive(cancelToken, lexicalCategory, trimmedText, pair, deliver);
            co_await task;
        } else {
            QCoro::Task<std::optional<TermResolutionResult>> task = resolveTermInformation(
                TermResolutionRequest{pair, std::nullopt, trimmedText, trimmedTranslation, lexicalCategory}, cancelToken);
            const auto result = co_await task;
            emitResolution(result, lexicalCategory, deliver);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // A cancelled lookup delivers nothing more, so the last status its receiver saw stays, for
    // example fetching.
    if (isCancellation(failure)) {
        log_.debug(QStringLiteral("lookup:cancelled query=\"") + label + QLatin1Char('"'));
        co_return;
    }
    log_.error(QStringLiteral("lookup:error"), errorText(failure));
    deliver(update(AsynchorousActionStatus::error));
}

QCoro::Task<void> TermInformationService::progressive(std::shared_ptr<CancelToken> cancelToken,
                                                      std::optional<TermLexicalCategory> category, QString text,
                                                      LanguagePair pair, Emit deliver) {
    // The first step may bring a partial answer and a token for the second. With a usable first
    // answer, a required continuation and a token, the updates are partialCompleted and then
    // completed, or backgroundError if the second step fails or brings nothing usable. Without a
    // continuation the first answer is delivered as completed at once. These answers are not put
    // in the cache.
    const QString o = LocaleX::fullLanguageCode(pair.originLanguage);
    const QString t = LocaleX::fullLanguageCode(pair.translationLanguage);
    // The lambda refers to the coroutine's own variables, but convertInBackground takes its
    // parameters by value, so the task it returns holds copies.
    const auto convert = [&](DictionaryLookupResponse response) {
        return convertInBackground(DictionaryLookupMode::forward, text, std::nullopt, category,
                                   TermResolutionSource::lookup, std::move(response), o, t);
    };

    std::optional<TermResolutionResult> initial;
    std::optional<DictionaryLookupContinuation> continuation;
    std::exception_ptr failure;
    try {
        QCoro::Task<DictionaryLookupResponse> task = api_->lookupInitialV2(text, o, t, cancelToken);
        DictionaryLookupResponse response = co_await task;
        // Copied out first, since the response is moved into the conversion on the next line.
        continuation = response.continuation;
        QCoro::Task<std::optional<TermResolutionResult>> converting = convert(std::move(response));
        initial = co_await converting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Handled outside the catch block because the fallback has to await another lookup.
    if (failure) {
        if (isCancellation(failure)) std::rethrow_exception(failure);
        if (shouldFallbackToLegacyForwardLookup(failure)) {
            log_.warning(QStringLiteral("resolver:progressive-initial-fallback-to-v1 query=\"") + text + QLatin1Char('"'),
                         errorText(failure));
            QCoro::Task<std::optional<TermResolutionResult>> task =
                resolveTermInformation(TermResolutionRequest{pair, std::nullopt, text, QString(), category}, cancelToken);
            const auto result = co_await task;
            // The older lookup brings a complete answer, so its final update ends the progressive
            // path as well.
            emitResolution(result, category, deliver);
            co_return;
        }
        log_.warning(QStringLiteral("resolver:progressive-initial-failed query=\"") + text + QLatin1Char('"'),
                     errorText(failure));
        deliver(update(AsynchorousActionStatus::error));
        co_return;
    }
    if (initial && initial->validationError) {
        deliver(update(AsynchorousActionStatus::validationError, std::nullopt, initial->validationError));
        co_return;
    }
    const std::optional<DictionaryTermInformationBundle> partial = initial ? initial->bundle : std::nullopt;
    // A token of blanks counts as missing. The second step needs both the required flag and a
    // token; with only one of them the first answer is final.
    const QString token = continuation && continuation->token ? continuation->token->trimmed() : QString();
    if (!continuation || !continuation->required || token.isEmpty()) {
        deliver(partial ? update(AsynchorousActionStatus::completed, partial) : update(AsynchorousActionStatus::error));
        co_return;
    }
    if (partial) deliver(update(AsynchorousActionStatus::partialCompleted, partial));
    // Once a partial answer is on screen, a failure must not take it away, so the same bundle is
    // sent again with backgroundError. Without one there is nothing to keep and the status is
    // error.
    const auto fallback = [&] {
        return partial ? update(AsynchorousActionStatus::backgroundError, partial) : update(AsynchorousActionStatus::error);
    };

    std::optional<TermResolutionResult> completed;
    try {
        QCoro::Task<DictionaryLookupResponse> task = api_->lookupCompleteV2(token, cancelToken);
        DictionaryLookupResponse response = co_await task;
        QCoro::Task<std::optional<TermResolutionResult>> converting = convert(std::move(response));
        completed = co_await converting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isCancellation(failure)) std::rethrow_exception(failure);
        log_.warning(QStringLiteral("resolver:progressive-complete-failed query=\"") + text + QLatin1Char('"'),
                     errorText(failure));
        deliver(fallback());
        co_return;
    }
    // A refusal in the second step replaces a partial answer already shown, as this update carries
    // no bundle.
    if (completed && completed->validationError)
        deliver(update(AsynchorousActionStatus::validationError, std::nullopt, completed->validationError));
    else if (completed && completed->bundle)
        deliver(update(AsynchorousActionStatus::completed, completed->bundle));
    else
        deliver(fallback());
}

QCoro::Task<std::int64_t> TermInformationService::save(TermInformation record) {
    // The service may be destroyed while the repository works. After the await the code therefore
    // uses only its local variables and signals through the guarded pointer; the id is returned
    // either way.
    QPointer<TermInformationService> self(this);
    // The original is moved into the repository, so a copy is kept for the listeners. It gets the
    // new id before it is announced, and that happens before the awaiting caller resumes.
    TermInformation kept = record;
    QCoro::Task<std::int64_t> task = repository_->save(std::move(record));
    const std::int64_t id = co_await task;
    kept.id = id;
    if (self) self->announceStored(std::move(kept));
    co_return id;
}

void TermInformationService::announceStored(TermInformation record) {
    // Listeners first get the record itself and then the general notice of a change.
    emit stored(record);
    emit changed();
}

QCoro::Task<std::int64_t> TermInformationService::cleanupOrphanedTermInformation() {
    QCoro::Task<std::int64_t> task = repository_->cleanupOrphanedTermInformation();
    co_return co_await task;
}

QCoro::Task<std::int64_t> TermInformationService::deleteAll(std::vector<std::int64_t> ids) {
    QCoro::Task<std::int64_t> task = repository_->deleteList(std::move(ids));
    co_return co_await task;
}

QCoro::Task<void> TermInformationService::deleteCurrentCourseTerms() {
    // The codes are built from the current pair before the await, so switching courses during the
    // deletion does not change which terms go.
    const LanguagePair pair = currentLanguagePairProvider().value();
    QCoro::Task<void> task = repository_->deleteTerms(LocaleX::fullLanguageCode(pair.originLanguage),
                                                      LocaleX::fullLanguageCode(pair.translationLanguage));
    co_await task;
}

// ---- completing a stored record ----

void TermInformationService::copyDictionaryDataToCard(const TermInformation& source, TermInformation& target) {
    // The target keeps its id and so remains the same stored record. The other fields listed are
    // overwritten even with empty values, so details of an earlier sense do not mix with the new
    // ones.
    target.text = source.text;
    // A translation already on the card is kept, as the learner may have chosen it; the
    // dictionary's fills only a blank one.
    if (target.translation.trimmed().isEmpty()) target.translation = source.translation;
    target.translationLanguage = source.translationLanguage;
    target.language = source.language;
    target.lexicalCategory = source.lexicalCategory;
    target.transcription = source.transcription;
    target.transcriptions = source.transcriptions;
    target.definition = source.definition;
    target.definitionTranslation = source.definitionTranslation;
    target.example = source.example;
    target.exampleTranslation = source.exampleTranslation;
    target.prefix = source.prefix;
    target.synonyms = source.synonyms;
    target.antonyms = source.antonyms;
    target.collocations = source.collocations;
    target.translationAlternatives = source.translationAlternatives;
    target.additionalInformations = source.additionalInformations;
    target.termOverrideSuggestion = source.termOverrideSuggestion;
    target.dictionaryResultId = source.dictionaryResultId;
    target.dictionarySenseId = source.dictionarySenseId;
    target.dictionaryExampleId = source.dictionaryExampleId;
}

QCoro::Task<void> TermInformationService::enhanceSingleTermInformationStream(
    std::shared_ptr<TermInformation> record, std::function<void(AsynchorousActionStatus)> deliver) {
    // Idle is sent first in every case. For a null record or one that needs nothing it is also the
    // last status, and TermInformationEnhancement relies on that to see the end.
    deliver(AsynchorousActionStatus::idle);
    if (!record || !TermInformationCompleteness::needsEnhancement(*record)) co_return;
    deliver(AsynchorousActionStatus::fetching);
    bool completed = false;
    try {
        auto refresh = refreshTermInformation(record);
        // An empty result means that nothing was found and nothing was saved, so it is reported as
        // an error, just like an exception.
        completed = (co_await refresh).has_value();
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error enhancing term information"), LogError(e));
    }
    deliver(completed ? AsynchorousActionStatus::completed : AsynchorousActionStatus::error);
}

QCoro::Task<std::optional<TermInformation>> TermInformationService::refreshTermInformation(
    std::shared_ptr<TermInformation> record) {
    // Fills the record in place, so those who hold the same object see the new data, and then
    // stores it. The dictionary is asked first, by sense id if the record has one; a separate
    // translation follows only if the record still lacks a usable one. If neither brings anything,
    // the record is neither changed nor saved.
    const LanguagePair pair = currentLanguagePairProvider().value();
    const QString originCode = LocaleX::fullLanguageCode(pair.originLanguage);
    TermResolutionRequest request{pair, record->dictionarySenseId, record->text, record->translation,
                                  record->lexicalCategory};
    auto resolve = resolveTermInformation(std::move(request));
    const auto result = co_await resolve;
    bool dictionaryPart = false;
    if (result && result->bundle && !result->validationError) {
        copyDictionaryDataToCard(result->bundle->main, *record);
        dictionaryPart = true;
    }
    bool translationPart = false;
    // Tested after the copy, because the dictionary may just have supplied the translation. The
    // text sent is the record's current one, which the copy may have replaced by the headword.
    if (!record->hasUsableTranslation()) {
        auto translate =
            translateTermText(record->text, originCode, LocaleX::fullLanguageCode(pair.translationLanguage));
        if (auto translation = co_await translate) {
            record->translation = *translation;
            translationPart = true;
        }
    }
    if (!dictionaryPart && !translationPart) co_return std::nullopt;
    // Must follow the copy, which overwrites the additional informations and would remove the time
    // stamp. A record that gained only a translation gets no stamp.
    if (dictionaryPart) record->upsertAdditionalInformation(iso8601::toUtcString(clockPod().now()));
    auto save = saveOrUpdateTerm(record, originCode);
    co_await save;
    co_return TermInformation(*record);
}

QCoro::Task<std::optional<QString>> TermInformationService::translateTermText(QString text, QString originCode,
                                                                              QString translationCode) {
    // An empty text, an empty answer and an ordinary failure all give none, so a refresh can still
    // save what the dictionary found. Cancellation is passed on.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) co_return std::nullopt;
    try {
        auto call = api_->translateText(originCode, trimmed, translationCode);
        const QString translation = (co_await call).translation.trimmed();
        if (translation.isEmpty()) co_return std::nullopt;
        co_return translation;
    } catch (const std::exception& e) {
        if (isCancellation(std::current_exception())) throw;
        log_.warning(QStringLiteral("resolver:term-translation-fallback-failed text=\"") + trimmed + QLatin1Char('"'),
                     LogError(e));
    }
    co_return std::nullopt;
}

QCoro::Task<void> TermInformationService::saveOrUpdateTerm(std::shared_ptr<TermInformation> record,
                                                           QString languageCode) {
    // A record without an id may already be stored. The first stored record that agrees in both
    // languages, text and translation lends its id, so that the save refers to that record and not
    // to a second copy. If none agrees, the record is saved as new.
    if (record->id == kUnsavedRecordId) {
        const std::optional<QString> translation =
            record->translation.isEmpty() ? std::nullopt : std::optional<QString>(record->translation);
        auto find = repository_->getSuitableInformation(languageCode, record->text, translation);
        const auto stored = co_await find;
        // The stored records do not keep the sense id; one that carries it must match.
        for (const auto& s : stored) {
            // With sense id 15 on the record, a stored one without a sense id matches and one with
            // 12 does not. Text and translation are compared exactly, including letter case.
            if (s.language == record->language && s.translationLanguage == record->translationLanguage &&
                s.text == record->text && s.translation == record->translation &&
                (!s.dictionarySenseId || s.dictionarySenseId == record->dictionarySenseId)) {
                record->id = s.id;
                break;
            }
        }
    }
    // Guards the signal below against the service being destroyed during the save. The record
    // itself is held by the shared pointer, so its id can be set in any case.
    QPointer<TermInformationService> self(this);
    auto save = repository_->save(*record);
    record->id = co_await save;
    if (self) self->announceStored(*record);
}

// The dictionary client comes from its own pod, while the repository is made for this service.
const Pod<TermInformationService> termInformationServicePod([] {
    return std::make_shared<TermInformationService>(dictionariesApiPod.get(),
                                                    std::make_shared<TermInformationRepository>());
});

}  // namespace tavirol
