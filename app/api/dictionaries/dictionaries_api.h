#pragma once
// DictionariesApi: the client of the backend's dictionary family under
// "/api/v1/public/dictionaries" (and the progressive lookup under "/api/v2"). It keeps no
// state besides the shared public client, caches nothing and never retries.
//
// Every operation checks its arguments before sending (a bad one throws ArgumentException
// and nothing is sent or logged); an answer of the wrong shape is logged and thrown as
// FormatException; an HTTP failure is logged and passed on unchanged (its kind, status and
// body intact); a reading failure (JsonReadException) passes without a log line.
#include "api/dictionaries/dictionaries_models.h"
#include "api/public_api/public_api_service.h"

#include <memory>

namespace tavirol {

class UiTranslator;

class DictionariesApi {
public:
    explicit DictionariesApi(std::shared_ptr<PublicApiService> api);

    // The lookups take an optional cancel token, passed to their requests.
    QCoro::Task<DictionaryLookupResponse> lookup(QString text, QString sourceLanguageCode,
                                                 QString translationLanguageCode,
                                                 std::shared_ptr<CancelToken> cancel = {});
    // `text` is in the translation language; `sourceLanguageCode` is the learned language.
    QCoro::Task<DictionaryLookupResponse> reverseLookup(QString text, QString sourceLanguageCode,
                                                        QString translationLanguageCode,
                                                        std::shared_ptr<CancelToken> cancel = {});
    // A word with its translation; an answer with a validation error falls back to lookup().
    QCoro::Task<DictionaryLookupResponse> lookupPair(QString text, QString translationText, QString posCode,
                                                     QString languageCode, QString translationLanguageCode,
                                                     std::shared_ptr<CancelToken> cancel = {});
    QCoro::Task<DictionaryLookupResponse> lookupInitialV2(QString text, QString sourceLanguageCode,
                                                          QString translationLanguageCode,
                                                          std::shared_ptr<CancelToken> cancel = {});
    QCoro::Task<DictionaryLookupResponse> lookupCompleteV2(QString token, std::shared_ptr<CancelToken> cancel = {});

    QCoro::Task<DictionarySenseDetailsResponse> getSenseDetails(QString languageCode, std::int64_t senseId,
                                                                QString translationLanguageCode);
    // 1 to 100 positive ids.
    QCoro::Task<std::vector<DictionarySenseDetailsResponse>> getSenseDetailsBatch(
        QString languageCode, std::vector<std::int64_t> senseIds, QString translationLanguageCode);
    QCoro::Task<DictionarySenseDetailsResponse> getDailySenseDetails(QString languageCode,
                                                                     QString translationLanguageCode);
    QCoro::Task<LexemeSensesPageResponse> searchLexemeSenses(DictionaryLexemeSenseSearchRequest request);
    QCoro::Task<LexemeSensesPageResponse> pickOnboardingSenses(DictionaryOnboardingPicksRequest request);

    QCoro::Task<DictionaryTranslationResponse> translateText(QString sourceLanguageCode, QString text,
                                                             QString translationLanguageCode);
    // `id` is a sense id for a definition, an example id for an example.
    QCoro::Task<DictionaryTranslationResponse> translateContent(QString sourceLanguageCode, TermContentType type,
                                                                std::int64_t id, QString translationLanguageCode);

    // One respelling per item, in order (the empty text where the service has none).
    QCoro::Task<std::vector<QString>> respell(std::vector<RespellItem> items, QString languageCode,
                                              QString readerLanguageCode);

private:
    QCoro::Task<Json> object(HttpRequest request, QString failureText, QString shapeText);
    QCoro::Task<DictionaryTranslationResponse> translate(Json body);

    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("dictionaries-api")};
};

extern const Pod<DictionariesApi> dictionariesApiPod;

// The title and description that the add-term screens show for a validation error.
ValidationErrorMessage localizeDictionaryValidationError(const DictionaryValidationError& error,
                                                         const UiTranslator& translator);
ValidationErrorMessage localizeDictionaryValidationError(const DictionaryValidationError& error);

}  // namespace tavirol
