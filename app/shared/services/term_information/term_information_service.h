#pragma once
// TermInformationService: the one resolver and store of term information. It asks the
// dictionary in the most specific way a request allows, caches the answers for a while per
// language pair, shares a request under way among everyone who asks the same question, and
// runs the progressive lookup stream that the add-term screen and the term sheet watch.
// It also stores and deletes TermInformation records for the other services.
//
// Caches: answers are kept `cacheSeconds` from the moment their request started, under
// "lookup|o|t|q", "reverse|o|t|q", "pair|o|t|text|translation|pos" (texts trimmed and
// lower-cased) and "sense|id|o|t". Failures are not cached; answers with a validation error
// are. A resolution for another language pair than the previous one empties every map.
//
// Sharing: equal questions asked while one is under way wait for that one request. A caller
// that cancels stops waiting at once; the shared request itself is aborted only when every
// caller waiting for it has cancelled, so nobody is left with a request cancelled by another.
#include "api/dictionaries/dictionaries_api.h"
#include "api/http/cancel_token.h"
#include "base/di/pod.h"
#include "services/logger/logger_service.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"
#include "shared/services/term_information/asynchorous_action_status.h"
#include "shared/services/term_information/dictionary_term_information_mapper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class TermInformationRepository;

enum class TermResolutionSource { lookup, lookupPair, reverseLookup, senseDetails };
// "TermResolutionSource.<name>"
QString toString(TermResolutionSource source);

struct TermResolutionRequest {
    LanguagePair pair;
    std::optional<std::int64_t> senseId;
    QString text;         // in the learned language; may be empty
    QString translation;  // in the translation language; may be empty
    std::optional<TermLexicalCategory> lexicalCategory;
};

// Exactly one of bundle and validationError is set.
struct TermResolutionResult {
    std::optional<DictionaryTermInformationBundle> bundle;
    std::optional<DictionaryValidationError> validationError;
    TermResolutionSource source = TermResolutionSource::lookup;
    bool operator==(const TermResolutionResult&) const = default;
};

// One update of a lookup stream.
struct TermLookupUpdate {
    std::optional<DictionaryTermInformationBundle> bundle;
    AsynchorousActionStatus status = AsynchorousActionStatus::idle;
    std::optional<DictionaryValidationError> validationError;  // only with validationError
    bool operator==(const TermLookupUpdate&) const = default;
};

struct TermInformationSettings {
    int cacheSeconds = 600;
};

// True for an HTTP-client failure of the cancel kind.
bool isCancellation(const std::exception_ptr& error);
// Whether a failed progressive first step may fall back to the ordinary lookup: an answer
// of status 404 or 405, or 500 whose JSON "message", trimmed and lower-cased, is
// "progressive lookup session error".
bool shouldFallbackToLegacyForwardLookup(const std::exception_ptr& error);

class TermInformationService : public QObject {
    Q_OBJECT
public:
    TermInformationService(std::shared_ptr<DictionariesApi> api, std::shared_ptr<TermInformationRepository> repository,
                           TermInformationSettings settings = {});
    ~TermInformationService() override;

    // None when nothing usable was found; fails only with a cancellation. The token goes to
    // every lookup request (not to sense details).
    QCoro::Task<std::optional<TermResolutionResult>> resolveTermInformation(
        TermResolutionRequest request, std::shared_ptr<CancelToken> cancelToken = {});
    void clearResolutionCache();

    // The lookup stream: calls `deliver` with each update in order and completes after the last.
    // A cancellation ends it silently. Only the lookup stream provider calls it.
    QCoro::Task<void> getOrGenerateTermInformation(std::shared_ptr<CancelToken> cancelToken,
                                                   std::optional<TermLexicalCategory> lexicalCategory,
                                                   bool progressive, QString text,
                                                   std::optional<QString> translation,
                                                   std::function<void(const TermLookupUpdate&)> deliver);

    // ---- completing a stored record while its sheet is open ----
    // Copies the dictionary data of `source` onto `target`: the text, the translation only
    // when the target's is blank, the languages, part of speech, transcriptions, definition,
    // example and their translations, prefix, related words, notes and dictionary ids. The
    // target keeps its id, its pictures and everything else.
    static void copyDictionaryDataToCard(const TermInformation& source, TermInformation& target);
    // Calls `deliver` with idle, and when the record needs more details with fetching, then
    // completed or error; changes the record in place between its steps and stores it.
    QCoro::Task<void> enhanceSingleTermInformationStream(std::shared_ptr<TermInformation> record,
                                                         std::function<void(AsynchorousActionStatus)> deliver);

    // Stores one record (a new one gets its id), then emits stored() with it and changed().
    // Every store of this service does so, the completed details of a lookup too.
    QCoro::Task<std::int64_t> save(TermInformation record);
    QCoro::Task<std::int64_t> cleanupOrphanedTermInformation();
    QCoro::Task<std::int64_t> deleteAll(std::vector<std::int64_t> ids);
    // Deletes the records of the current language pair.
    QCoro::Task<void> deleteCurrentCourseTerms();

signals:
    // A record as it was stored, with its id.
    void stored(const tavirol::TermInformation& record);
    void changed();

private:
    void announceStored(TermInformation record);
    struct State;
    // Asks the dictionary again (and the translator for a missing translation) and stores
    // the record; none when neither gave anything.
    QCoro::Task<std::optional<TermInformation>> refreshTermInformation(std::shared_ptr<TermInformation> record);
    QCoro::Task<std::optional<QString>> translateTermText(QString text, QString originCode, QString translationCode);
    // A saved record keeps its own id; an unsaved one replaces a stored record only when
    // that one has the same languages, text, translation and sense.
    QCoro::Task<void> saveOrUpdateTerm(std::shared_ptr<TermInformation> record, QString languageCode);
    QCoro::Task<std::optional<TermResolutionResult>> convertLookup(DictionaryLookupMode mode, QString query,
                                                                   std::optional<QString> expected,
                                                                   std::optional<TermLexicalCategory> category,
                                                                   TermResolutionSource source, QString originCode,
                                                                   QString translationCode, QString cacheKey,
                                                                   std::function<QCoro::Task<DictionaryLookupResponse>(
                                                                       std::shared_ptr<CancelToken>)> start,
                                                                   std::shared_ptr<CancelToken> cancelToken);
    QCoro::Task<void> progressive(std::shared_ptr<CancelToken> cancelToken, std::optional<TermLexicalCategory> category,
                                  QString text, LanguagePair pair,
                                  std::function<void(const TermLookupUpdate&)> deliver);
    void emitResolution(const std::optional<TermResolutionResult>& result,
                        std::optional<TermLexicalCategory> category,
                        const std::function<void(const TermLookupUpdate&)>& deliver) const;

    std::shared_ptr<DictionariesApi> api_;
    std::shared_ptr<TermInformationRepository> repository_;
    std::shared_ptr<State> state_;
    DevLogger log_{QStringLiteral("TermInformationService")};
};

extern const Pod<TermInformationService> termInformationServicePod;

}  // namespace tavirol
