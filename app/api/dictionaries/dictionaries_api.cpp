/*
 * Sends dictionary requests over the shared public client and turns the JSON answers into records.
 * Calls that expect an object go through one helper, which carries the texts for a failed request
 * and a wrong shape. Lookup answers are then read on a worker thread, and the other answers where
 * they arrive. A lookup can succeed and still hold a validation error, which the functions at the
 * end turn into a title and description in the interface language.
 */
#include "api/dictionaries/dictionaries_api.h"

#include "api/client_environment.h"
#include "base/async/in_background.h"
#include "shared/utils/term_lexical_category.h"

namespace tavirol {

namespace {
const QString kV1 = QStringLiteral("/api/v1/public/dictionaries");
// Used by the two progressive lookups alone; the other calls go to the first version.
const QString kV2 = QStringLiteral("/api/v2/public/dictionaries");

using Query = std::vector<std::pair<QString, QString>>;

// A dictionary answer is read into its records on a worker thread: a complete answer holds
// hundreds of senses.
QCoro::Task<DictionaryLookupResponse> readLookupAnswer(Json body) {
    // The JSON is moved into the task, so the worker has its own data and shares nothing with the
    // waiting coroutine. The task is held in a local that lives until the reading is done.
    QCoro::Task<DictionaryLookupResponse> reading =
        inBackground([body = std::move(body)] { return DictionaryLookupResponse::fromJson(body); });
    co_return co_await reading;
}

void logValidationError(const DevLogger& log, const char* what, const DictionaryLookupResponse& r) {
    // Called after every plain lookup, so an answer without an error returns at once. A language
    // that the backend did not name is logged as empty text.
    if (!r.validationError) return;
    const auto& e = *r.validationError;
    log.warning(QString::fromUtf8(what) + QStringLiteral(" validation error: code=") + e.code +
                QStringLiteral(" detected=") + e.detectedLanguage.value_or(QString()) + QStringLiteral(" expected=") +
                e.expectedLanguage.value_or(QString()));
}
}  // namespace

const Pod<DictionariesApi> dictionariesApiPod([] { return std::make_shared<DictionariesApi>(publicApiServicePod.get()); });

DictionariesApi::DictionariesApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

// The common path for endpoints that must answer with a JSON object. The texts are taken by value,
// so they stay in this coroutine's frame until the awaited call has finished.
QCoro::Task<Json> DictionariesApi::object(HttpRequest request, QString failureText, QString shapeText) {
    QCoro::Task<Json> call = requestObject(*api_, std::move(request), FamilyCall{log_, failureText, shapeText});
    co_return co_await std::move(call);
}

// A validation error is not thrown: it is logged and handed back inside the response, so callers
// have to look at validationError as well as catch exceptions.
QCoro::Task<DictionaryLookupResponse> DictionariesApi::lookup(QString text, QString sourceLanguageCode,
                                                              QString translationLanguageCode,
                                                              std::shared_ptr<CancelToken> cancel) {
    Query q{{QStringLiteral("text"), text},
            {QStringLiteral("source_language_code"), sourceLanguageCode},
            {QStringLiteral("translation_language_code"), translationLanguageCode}};
    HttpRequest request = makeRequest("GET", kV1 + QStringLiteral("/lookup"), std::nullopt, std::move(q));
    request.cancelToken = std::move(cancel);
    QCoro::Task<Json> call = object(std::move(request), QStringLiteral("Failed dictionary lookup"),
                                    QStringLiteral("Unexpected dictionary lookup response shape"));
    Json body = co_await std::move(call);
    // The logger gets a function instead of a finished text, so the dump is made only if that
    // function is run. It borrows the body, so this line must stay ahead of the move below.
    log_.debug([&body] { return QStringLiteral("🔍 dictionary lookup result: ") + QString::fromStdString(body.dump()); });
    QCoro::Task<DictionaryLookupResponse> reading = readLookupAnswer(std::move(body));
    auto response = co_await reading;
    logValidationError(log_, "Dictionary lookup", response);
    co_return response;
}

// Takes the same three parameters as lookup and sends them under the same names; only the path
// tells the backend which direction is meant.
QCoro::Task<DictionaryLookupResponse> DictionariesApi::reverseLookup(QString text, QString sourceLanguageCode,
                                                                     QString translationLanguageCode,
                                                                     std::shared_ptr<CancelToken> cancel) {
    Query q{{QStringLiteral("text"), text},
            {QStringLiteral("source_language_code"), sourceLanguageCode},
            {QStringLiteral("translation_language_code"), translationLanguageCode}};
    HttpRequest request = makeRequest("GET", kV1 + QStringLiteral("/lookup/reverse"), std::nullopt, std::move(q));
    request.cancelToken = std::move(cancel);
    QCoro::Task<Json> call =
        object(std::move(request), QStringLiteral("Failed dictionary reverse lookup"),
               QStringLiteral("Unexpected dictionary reverse lookup response shape"));
    Json body = co_await std::move(call);
    QCoro::Task<DictionaryLookupResponse> reading = readLookupAnswer(std::move(body));
    auto response = co_await reading;
    logValidationError(log_, "Dictionary reverse lookup", response);
    co_return response;
}

// Asks for senses that fit both the text and its translation. If the backend answers with a
// validation error, the text is looked up alone, so the result may hold senses unrelated to the
// given translation. Exceptions do not lead to this second lookup; they go straight to the caller.
QCoro::Task<DictionaryLookupResponse> DictionariesApi::lookupPair(QString text, QString translationText,
                                                                  QString posCode, QString languageCode,
                                                                  QString translationLanguageCode,
                                                                  std::shared_ptr<CancelToken> cancel) {
    // Known categories are sent under the backend's code for them. A code that this client does
    // not recognise is sent trimmed instead of being dropped, so the backend can still judge it.
    const auto category = TermLexicalCategories::fromString(posCode);
    const QString pos =
        category == TermLexicalCategory::unknown ? posCode.trimmed() : TermLexicalCategories::backendCode(category);
    Query q{{QStringLiteral("text"), text},
            {QStringLiteral("language_code"), languageCode},
            {QStringLiteral("translation_text"), translationText},
            {QStringLiteral("translation_language_code"), translationLanguageCode},
            {QStringLiteral("pos_code"), pos}};
    HttpRequest request = makeRequest("GET", kV1 + QStringLiteral("/lookup/pair"), std::nullopt, std::move(q));
    // Copied, not moved as in the other lookups: the second lookup below needs the same token.
    // After a move it would get a null pointer and the caller could no longer cancel it.
    request.cancelToken = cancel;
    QCoro::Task<Json> call = object(std::move(request), QStringLiteral("Failed dictionary lookup pair"),
                                    QStringLiteral("Unexpected dictionary lookup pair response shape"));
    Json body = co_await std::move(call);
    QCoro::Task<DictionaryLookupResponse> reading = readLookupAnswer(std::move(body));
    auto response = co_await reading;
    if (!response.validationError) co_return response;
    // The part of speech and the translation are left out here. This lookup logs its own
    // validation error; the one from the pair request is dropped.
    QCoro::Task<DictionaryLookupResponse> forward = lookup(text, languageCode, translationLanguageCode, std::move(cancel));
    co_return co_await std::move(forward);
}

// The first of the two progressive steps. The parameters travel in a JSON body rather than in the
// query, and a validation error is returned without being logged here.
QCoro::Task<DictionaryLookupResponse> DictionariesApi::lookupInitialV2(QString text, QString sourceLanguageCode,
                                                                       QString translationLanguageCode,
                                                                       std::shared_ptr<CancelToken> cancel) {
    Json body = {{"text", text.toStdString()},
                 {"source_language_code", sourceLanguageCode.toStdString()},
                 {"translation_language_code", translationLanguageCode.toStdString()}};
    HttpRequest request = makeRequest("POST", kV2 + QStringLiteral("/lookup/initial"), std::move(body));
    request.cancelToken = std::move(cancel);
    QCoro::Task<Json> call = object(std::move(request), QStringLiteral("Failed progressive dictionary lookup initial"),
                                    QStringLiteral("Unexpected progressive dictionary lookup response shape"));
    Json answer = co_await std::move(call);
    QCoro::Task<DictionaryLookupResponse> reading = readLookupAnswer(std::move(answer));
    co_return co_await reading;
}

// The second progressive step sends nothing but the token, neither text nor languages, so the
// token alone has to tell the backend which lookup to complete.
QCoro::Task<DictionaryLookupResponse> DictionariesApi::lookupCompleteV2(QString token,
                                                                        std::shared_ptr<CancelToken> cancel) {
    Json body = {{"token", token.toStdString()}};
    HttpRequest request = makeRequest("POST", kV2 + QStringLiteral("/lookup/complete"), std::move(body));
    request.cancelToken = std::move(cancel);
    QCoro::Task<Json> call =
        object(std::move(request), QStringLiteral("Failed progressive dictionary lookup completion"),
               QStringLiteral("Unexpected progressive dictionary lookup completion response shape"));
    Json answer = co_await std::move(call);
    QCoro::Task<DictionaryLookupResponse> reading = readLookupAnswer(std::move(answer));
    co_return co_await reading;
}

// The id is part of the path: sense 42 is asked for under "/senses/42", with the languages in the
// query.
QCoro::Task<DictionarySenseDetailsResponse> DictionariesApi::getSenseDetails(QString languageCode, std::int64_t senseId,
                                                                             QString translationLanguageCode) {
    Query q{{QStringLiteral("language_code"), languageCode},
            {QStringLiteral("translation_language_code"), translationLanguageCode}};
    QCoro::Task<Json> call = object(
        makeRequest("GET", kV1 + QStringLiteral("/senses/") + QString::number(senseId), std::nullopt, std::move(q)),
        QStringLiteral("Failed to fetch sense details"), QStringLiteral("Unexpected sense details response shape"));
    const Json answer = co_await std::move(call);
    co_return DictionarySenseDetailsResponse::fromJson(answer);
}

// Takes 1 to 100 ids, each at least 1, and checks this before anything is sent. As this is a
// coroutine, a refused argument reaches the caller when the task is awaited, not at the call
// itself. Duplicate ids are passed on as they are.
QCoro::Task<std::vector<DictionarySenseDetailsResponse>> DictionariesApi::getSenseDetailsBatch(
    QString languageCode, std::vector<std::int64_t> senseIds, QString translationLanguageCode) {
    if (senseIds.empty()) throw ArgumentException(QStringLiteral("senseIds cannot be empty"));
    if (senseIds.size() > 100) throw ArgumentException(QStringLiteral("senseIds length cannot exceed 100"));
    for (const auto id : senseIds) {
        if (id < 1) throw ArgumentException(QStringLiteral("senseIds must contain only positive integers"));
    }
    Json body = Json::object();
    body["sense_ids"] = Json(senseIds);
    body["language_code"] = languageCode.toStdString();
    body["translation_language_code"] = translationLanguageCode.toStdString();
    const QString shape = QStringLiteral("Unexpected batch sense details response shape");
    // The answer here is a list, which the object helper would refuse, so the request accepts any
    // JSON and the shape is checked below.
    QCoro::Task<Json> call =
        requestAny(*api_, makeRequest("POST", kV1 + QStringLiteral("/senses/batch"), std::move(body)),
                   FamilyCall{log_, QStringLiteral("Failed to fetch batch sense details"), shape});
    const Json answer = co_await std::move(call);
    if (!answer.is_array()) {
        log_.error(shape);
        throw FormatException(shape);
    }
    std::vector<DictionarySenseDetailsResponse> out;
    for (const auto& item : answer) {
        // Entries that are not objects are skipped, so three ids can give two records. Callers
        // must not match results to ids by position.
        if (item.is_object()) out.push_back(DictionarySenseDetailsResponse::fromJson(item));
    }
    co_return out;
}

// No sense id is sent: the backend chooses the sense from the two languages alone.
QCoro::Task<DictionarySenseDetailsResponse> DictionariesApi::getDailySenseDetails(QString languageCode,
                                                                                  QString translationLanguageCode) {
    Query q{{QStringLiteral("language_code"), languageCode},
            {QStringLiteral("translation_language_code"), translationLanguageCode}};
    QCoro::Task<Json> call = object(makeRequest("GET", kV1 + QStringLiteral("/senses/daily"), std::nullopt, std::move(q)),
                                    QStringLiteral("Failed to fetch daily sense details"),
                                    QStringLiteral("Unexpected daily sense details response shape"));
    const Json answer = co_await std::move(call);
    co_return DictionarySenseDetailsResponse::fromJson(answer);
}

// Pages count from 1, so page 0 is refused before a request is made. The excluded ids may be
// empty, but each one given must be at least 1.
QCoro::Task<LexemeSensesPageResponse> DictionariesApi::searchLexemeSenses(DictionaryLexemeSenseSearchRequest request) {
    if (request.page < 1) throw ArgumentException(QStringLiteral("page must be positive"));
    for (const auto id : request.excludeSenseIds) {
        if (id < 1) throw ArgumentException(QStringLiteral("excludeSenseIds must contain only positive integers"));
    }
    QCoro::Task<Json> call = object(makeRequest("POST", kV1 + QStringLiteral("/senses/search"), request.toJson()),
                                    QStringLiteral("Failed to search lexeme senses"),
                                    QStringLiteral("Unexpected lexeme sense search response shape"));
    const Json answer = co_await std::move(call);
    co_return LexemeSensesPageResponse::fromJson(answer);
}

// The answer has the same page form as that of searchLexemeSenses, so both are read by the same
// record type.
QCoro::Task<LexemeSensesPageResponse> DictionariesApi::pickOnboardingSenses(DictionaryOnboardingPicksRequest request) {
    QCoro::Task<Json> call =
        object(makeRequest("POST", kV1 + QStringLiteral("/senses/onboarding-picks"), request.toJson()),
               QStringLiteral("Failed to pick onboarding senses"),
               QStringLiteral("Unexpected onboarding picks response shape"));
    const Json answer = co_await std::move(call);
    co_return LexemeSensesPageResponse::fromJson(answer);
}

// Shared by translateText and translateContent, which differ only in the body they build; the
// endpoint and the failure texts are the same for both.
QCoro::Task<DictionaryTranslationResponse> DictionariesApi::translate(Json body) {
    QCoro::Task<Json> call = object(makeRequest("POST", kV1 + QStringLiteral("/translations"), std::move(body)),
                                    QStringLiteral("Failed dictionary translation request"),
                                    QStringLiteral("Unexpected dictionary translation response shape"));
    const Json answer = co_await std::move(call);
    co_return DictionaryTranslationResponse::fromJson(answer);
}

// Translates free text. The target is "sense" here too, but the body has a "text" and no
// "target_id".
QCoro::Task<DictionaryTranslationResponse> DictionariesApi::translateText(QString sourceLanguageCode, QString text,
                                                                          QString translationLanguageCode) {
    Json body = {{"target", "sense"},
                 {"source_language_code", sourceLanguageCode.toStdString()},
                 {"translation_language_code", translationLanguageCode.toStdString()},
                 {"text", text.toStdString()}};
    QCoro::Task<DictionaryTranslationResponse> call = translate(std::move(body));
    co_return co_await std::move(call);
}

// Translates stored content: the body names it by "target_id" and carries no text, so the backend
// has to find the wording itself.
QCoro::Task<DictionaryTranslationResponse> DictionariesApi::translateContent(QString sourceLanguageCode,
                                                                             TermContentType type, std::int64_t id,
                                                                             QString translationLanguageCode) {
    // Only a definition maps to "sense"; every other content type is sent as "example". A new type
    // would therefore need its own case here.
    Json body = {{"target", type == TermContentType::definition ? "sense" : "example"},
                 {"target_id", id},
                 {"source_language_code", sourceLanguageCode.toStdString()},
                 {"translation_language_code", translationLanguageCode.toStdString()}};
    QCoro::Task<DictionaryTranslationResponse> call = translate(std::move(body));
    co_return co_await std::move(call);
}

// Works by position: the text at index i of the result belongs to items[i]. The checks and the
// loop below keep that rule, and callers can rely on it.
QCoro::Task<std::vector<QString>> DictionariesApi::respell(std::vector<RespellItem> items, QString languageCode,
                                                           QString readerLanguageCode) {
    Json list = Json::array();
    for (const auto& item : items) {
        Json one = {{"text", item.text.toStdString()}};
        // A missing transcription is left out of the item instead of being sent as an empty
        // string.
        if (!item.transcription.isEmpty()) one["transcription"] = item.transcription.toStdString();
        list.push_back(std::move(one));
    }
    Json body = {{"language_code", languageCode.toStdString()},
                 {"reader_language_code", readerLanguageCode.toStdString()},
                 {"items", std::move(list)}};
    const QString shape = QStringLiteral("Unexpected respelling response shape");
    QCoro::Task<Json> call = object(makeRequest("POST", kV1 + QStringLiteral("/respellings"), std::move(body)),
                                    QStringLiteral("Failed respelling request"), shape);
    const Json answer = co_await std::move(call);
    // Points into the answer, which therefore has to stay alive and unchanged until the loop below
    // is done.
    const Json* answered = json::member(answer, "items");
    // With a different count no answer could be matched to its item: two items and one respelling
    // raise a FormatException rather than giving a partial result.
    if (!answered || !answered->is_array() || answered->size() != items.size()) {
        log_.error(shape);
        throw FormatException(shape);
    }
    std::vector<QString> out;
    out.reserve(items.size());
    for (const auto& member : *answered) {
        const Json* r = member.is_object() ? json::member(member, "respelling") : nullptr;
        // An entry without a usable text becomes an empty string instead of being skipped, which
        // would shift all later ones. For example [{"respelling": " ka "}, null] gives "ka" and
        // "".
        out.push_back(r && r->is_string() ? QString::fromStdString(r->get<std::string>()).trimmed() : QString());
    }
    co_return out;
}

// ---- Texts of a validation error -------------------------------------------------------------

namespace {

// Gives a readable name with the full code after it. For "pt-BR" the key ends in "pt", and a
// translation "Portuguese" gives "Portuguese (PT-BR)". A missing or blank code gives the text for
// an unknown language.
QString languageName(const UiTranslator& t, const std::optional<QString>& code) {
    if (!code || code->trimmed().isEmpty()) return t.translate(QStringLiteral("termAddition.form.languageMismatch.unknownLanguage"));
    QString base = code->toLower();
    // Cuts the code at its first separator, since the names are keyed by the language part alone:
    // "zh_hant_tw" becomes "zh".
    for (qsizetype i = 0; i < base.size(); ++i) {
        if (base[i] == u'-' || base[i] == u'_') {
            base.truncate(i);
            break;
        }
    }
    const QString key = QStringLiteral("languages_pages.languageNames.") + base;
    const QString name = t.translate(key);
    const QString upper = code->toUpper();
    // A translator that gives the key back has no name for the language, so the code stands alone
    // instead of showing the key to the user.
    if (name == key) return upper;
    return name + QStringLiteral(" (") + upper + QLatin1Char(')');
}

// Returns the first text that holds more than white space, untrimmed, or an empty one if there is
// none. The list is built before the call, so all its translations are resolved even when the
// first is used.
QString firstNonBlank(std::initializer_list<QString> texts) {
    for (const auto& s : texts) {
        if (!s.trimmed().isEmpty()) return s;
    }
    return {};
}

}  // namespace

// Chooses between three kinds of error: a language mismatch, a word that was not found, and
// everything else. The translator is passed in, so the texts do not depend on the global one.
ValidationErrorMessage localizeDictionaryValidationError(const DictionaryValidationError& error,
                                                         const UiTranslator& t) {
    auto tr = [&t](const char* key) { return t.translate(QString::fromLatin1(key)); };
    if (error.isLanguageMismatch()) {
        QString description = tr("termAddition.form.languageMismatch.description");
        // The placeholders are filled after translation, so each language can put them where its
        // grammar needs them. A translation without a placeholder simply stays as it is.
        description.replace(QStringLiteral("{detectedLanguage}"), languageName(t, error.detectedLanguage));
        description.replace(QStringLiteral("{expectedLanguage}"), languageName(t, error.expectedLanguage));
        return {tr("termAddition.form.languageMismatch.title"), description};
    }
    if (error.isWordNotFound()) {
        // The two lists differ in order. The title prefers the general translated title to the
        // backend's message, while the description prefers the backend's message, which can say
        // more about this word, to the general text.
        return {firstNonBlank({tr("termAddition.form.wordNotFound.title"), tr("termAddition.form.servicesUnavailable.title"),
                               error.message}),
                firstNonBlank({tr("termAddition.form.wordNotFound.description"), error.message,
                               tr("termAddition.form.servicesUnavailable.description")})};
    }
    // For other errors the title is general and the backend's message serves as the description;
    // the translated text steps in when that message is empty.
    return {tr("termAddition.form.servicesUnavailable.title"),
            error.message.isEmpty() ? tr("termAddition.form.servicesUnavailable.description") : error.message};
}

// Uses the translator that the pod currently provides. With the default one, which returns keys
// unchanged, the translated texts come out as their keys.
ValidationErrorMessage localizeDictionaryValidationError(const DictionaryValidationError& error) {
    return localizeDictionaryValidationError(error, uiTranslatorPod());
}

}  // namespace tavirol
