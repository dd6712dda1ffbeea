/*
 * Turns the JSON answers of dictionary lookups, sense details and sense pages into plain records,
 * and two request records into JSON bodies. Small readers that look a field up by key do the type
 * checking; the fromJson functions are built on them and nest, a lookup reading its results, a
 * result its senses and a sense its examples. A JsonReadException thrown at any depth is not
 * caught here, so one bad nested field costs the whole answer. Nothing is kept between calls, and
 * the order of the reads only decides which bad field is reported first.
 */
#include "api/dictionaries/dictionaries_models.h"

namespace tavirol {

namespace dictionary_json {

namespace {
// Has to throw on every path: callers dereference the value they have just rejected right after
// this call, with no else branch.
[[noreturn]] void wrongType(const char* key, const char* expected, const Json& value) {
    throw JsonReadException(QStringLiteral("\"%1\" should be %2, not %3")
                                .arg(QString::fromUtf8(key), QString::fromUtf8(expected), json::typeName(value)));
}

// A JSON value in text form: texts as they are, other scalars as JSON writes them.
std::optional<QString> scalarText(const Json& v) {
    // Kept apart from the dump below, which would turn a null into the four letters "null".
    if (v.is_null()) return std::nullopt;
    // Taken out directly, since dump() would add quotes and escapes.
    if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>()).trimmed();
    // 3 becomes "3" and true becomes "true"; a nested object or array also ends up here, as its
    // JSON text.
    return QString::fromStdString(v.dump()).trimmed();
}

// The element type is whatever `read` returns; the decltype is not evaluated, so no record is read
// for it. Items that are not objects are skipped, so [{...}, null, 5] gives one record and
// positions need not match the JSON array. An exception from `read` passes through.
template <class Read>
auto objectList(const Json& object, const char* key, Read read) {
    std::vector<decltype(read(Json()))> out;
    const Json* m = json::present(object, key);
    if (!m) return out;
    if (!m->is_array()) wrongType(key, "a list", *m);
    out.reserve(m->size());
    for (const auto& item : *m) {
        if (item.is_object()) out.push_back(read(item));
    }
    return out;
}
}  // namespace

QString text(const Json& object, const char* key) { return optionalText(object, key).value_or(QString()); }

// Keeps absent and blank apart: a missing key gives nullopt, while "  " gives a present but empty
// text. text() folds both into the empty text.
std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* m = json::present(object, key);
    if (!m) return std::nullopt;
    if (!m->is_string()) wrongType(key, "a text", *m);
    return QString::fromStdString(m->get_ref<const std::string&>()).trimmed();
}

std::int64_t integer(const Json& object, const char* key, std::int64_t whenAbsent) {
    return json::numberTruncOr(object, key, whenAbsent);
}

// Fractions are kept here, unlike in integer(). An absent value and a real 0 look the same to the
// caller.
double real(const Json& object, const char* key) {
    const Json* m = json::present(object, key);
    if (!m) return 0;
    if (!m->is_number()) wrongType(key, "a number", *m);
    return m->get<double>();
}

// Never calls wrongType: a value of another kind just gives an empty map. Keys are not merged, so
// "a" and " a" become two entries with the same trimmed key.
TextMap textMap(const Json& object, const char* key) {
    TextMap out;
    const Json* m = json::member(object, key);
    if (!m || !m->is_object()) return out;
    out.reserve(m->size());
    for (auto it = m->begin(); it != m->end(); ++it) {
        const QString k = QString::fromStdString(it.key()).trimmed();
        const auto v = scalarText(it.value());
        // `!v` must be tested before `v->isEmpty()`, which dereferences it.
        if (k.isEmpty() || !v || v->isEmpty()) continue;
        out.emplace_back(k, *v);
    }
    return out;
}

std::vector<QString> textList(const Json& object, const char* key) {
    std::vector<QString> out;
    const Json* m = json::member(object, key);
    if (!m || !m->is_array()) return out;
    out.reserve(m->size());
    for (const auto& item : *m) {
        if (!item.is_string()) continue;
        QString t = QString::fromStdString(item.get_ref<const std::string&>()).trimmed();
        if (!t.isEmpty()) out.push_back(std::move(t));
    }
    return out;
}

// Stricter than textList: only nulls are skipped, and any other item without an integer part fails
// the answer. [1, null, 2] gives 1 and 2, but [1, "2"] throws.
std::vector<std::int64_t> integerList(const Json& object, const char* key) {
    std::vector<std::int64_t> out;
    const Json* m = json::present(object, key);
    if (!m) return out;
    if (!m->is_array()) wrongType(key, "a list", *m);
    for (const auto& item : *m) {
        if (item.is_null()) continue;
        const auto v = item.is_number() ? json::integerPart<std::int64_t>(item) : std::nullopt;
        if (!v) wrongType(key, "a list of numbers", item);
        out.push_back(*v);
    }
    return out;
}

// 1 and "true" count as false and do not throw.
bool isTrue(const Json& object, const char* key) {
    const Json* m = json::member(object, key);
    return m && m->is_boolean() && m->get<bool>();
}

}  // namespace dictionary_json

namespace dj = dictionary_json;
using namespace dictionary_json;

namespace {
std::optional<PublicImage> readImage(const Json& j) {
    const Json* m = json::member(j, "image");
    return m ? parsePublicImage(*m) : std::nullopt;
}
}  // namespace

// The values are matched to the fields by position; swapping the two texts would still compile.
DictionarySenseExample DictionarySenseExample::fromJson(const Json& j) {
    return {integer(j, "id"), dj::text(j, "text"), dj::text(j, "translation")};
}

DictionarySense DictionarySense::fromJson(const Json& j) {
    DictionarySense s;
    s.id = integer(j, "id");
    // The dj:: prefix is needed because the field `text` hides the reader of that name inside this
    // member function.
    s.text = dj::text(j, "text");
    s.translation = dj::text(j, "translation");
    s.transcriptions = textMap(j, "transcriptions");
    s.examples = objectList(j, "examples", DictionarySenseExample::fromJson);
    s.lexemeTranslations = textList(j, "lexeme_translations");
    s.synonyms = textList(j, "synonyms");
    s.antonyms = textList(j, "antonyms");
    s.collocations = textList(j, "collocations");
    s.frequency = real(j, "frequency");
    s.image = readImage(j);
    return s;
}

// "postfix" is read but not stored; a value there that is not a text still fails the answer.
DictionaryResult DictionaryResult::fromJson(const Json& j) {
    DictionaryResult r;
    r.id = integer(j, "id");
    r.lemma = dj::text(j, "lemma");
    r.posCode = dj::text(j, "pos_code");
    r.senses = objectList(j, "senses", DictionarySense::fromJson);
    r.prefix = dj::text(j, "prefix");
    (void)dj::text(j, "postfix");
    r.formGrammarFeatures = textMap(j, "form_grammar_features");
    r.grammarFeatures = textMap(j, "grammar_features");
    return r;
}

// The texts read and dropped at the start still act as type checks, so a number under "phase"
// throws.
DictionaryLookupResponse DictionaryLookupResponse::fromJson(const Json& j) {
    DictionaryLookupResponse r;
    (void)dj::text(j, "text");
    (void)dj::text(j, "language_code");
    (void)dj::text(j, "translation_language_code");
    (void)dj::text(j, "phase");
    r.results = objectList(j, "results", DictionaryResult::fromJson);
    if (const Json* v = json::member(j, "validation_error"); v && v->is_object()) {
        DictionaryValidationError e{dj::text(*v, "code"), dj::text(*v, "message"), optionalText(*v, "detected_language"),
                                    optionalText(*v, "expected_language")};
        // A refusal lacking either text is dropped, and the response then looks like one without a
        // validation error.
        if (!e.code.isEmpty() && !e.message.isEmpty()) r.validationError = std::move(e);
    }
    if (const Json* c = json::member(j, "continuation"); c && c->is_object()) {
        (void)dj::text(*c, "expires_at");
        // The two fields are not checked against each other: `required` may be true with no token.
        r.continuation = DictionaryLookupContinuation{isTrue(*c, "required"), optionalText(*c, "token")};
    }
    // Nothing from "progress" is stored, yet its id lists are still checked: ["7"] in one of them
    // throws.
    if (const Json* p = json::member(j, "progress"); p && p->is_object()) {
        (void)integerList(*p, "returned_lexeme_ids");
        (void)integerList(*p, "returned_sense_ids");
        for (const char* flag : {"needs_lexeme_discovery", "needs_enrichment", "needs_translation_completion"}) {
            (void)json::boolOr(*p, flag, false);
        }
    }
    return r;
}

DictionarySenseDetailsPayload DictionarySenseDetailsPayload::fromJson(const Json& j) {
    DictionarySenseDetailsPayload p;
    p.id = integer(j, "id");
    p.text = dj::text(j, "text");
    p.senseTextTranslation = dj::text(j, "sense_text_translation");
    p.transcriptions = textMap(j, "transcriptions");
    p.examples = objectList(j, "examples", DictionarySenseExample::fromJson);
    p.lexemeTranslations = textList(j, "lexeme_translations");
    p.synonyms = textList(j, "synonyms");
    p.antonyms = textList(j, "antonyms");
    p.collocations = textList(j, "collocations");
    p.image = readImage(j);
    return p;
}

DictionarySenseDetailsResponse DictionarySenseDetailsResponse::fromJson(const Json& j) {
    DictionarySenseDetailsResponse r;
    r.id = integer(j, "id");
    r.languageCode = dj::text(j, "language_code");
    r.translationLanguageCode = dj::text(j, "translation_language_code");
    r.lemma = dj::text(j, "lemma");
    r.pos = dj::text(j, "pos");
    r.prefix = dj::text(j, "prefix");
    r.postfix = dj::text(j, "postfix");
    const Json* s = json::member(j, "sense");
    // A missing or non-object "sense" gives a payload with id 0 and empty fields, not an
    // exception.
    r.sense = DictionarySenseDetailsPayload::fromJson(s && s->is_object() ? *s : Json::object());
    return r;
}

BackendLexemeSenseDto BackendLexemeSenseDto::fromJson(const Json& j) {
    BackendLexemeSenseDto d;
    d.senseId = integer(j, "sense_id");
    // An absent id reads as 0 and so is refused too. Through objectList this fails the whole page,
    // not just the item.
    if (d.senseId <= 0) throw JsonReadException(QStringLiteral("Collection item has invalid or missing positive sense_id"));
    d.text = dj::text(j, "text");
    d.lemmaTranslation = dj::text(j, "lemma_translation");
    d.pos = dj::text(j, "pos");
    d.transcriptions = textMap(j, "transcriptions");
    d.prefix = dj::text(j, "prefix");
    d.postfix = dj::text(j, "postfix");
    d.image = readImage(j);
    return d;
}

LexemeSensesPageResponse LexemeSensesPageResponse::fromJson(const Json& j) {
    LexemeSensesPageResponse r;
    r.items = objectList(j, "items", BackendLexemeSenseDto::fromJson);
    r.hasNext = isTrue(j, "has_next");
    // The defaults stand in only for absent values; no range is checked here.
    r.page = integer(j, "page", 1);
    r.pageSize = integer(j, "page_size", 20);
    return r;
}

namespace {
// Starting from Json::array() makes an empty list go out as [] and not as null.
Json texts(const std::vector<QString>& list) {
    Json a = Json::array();
    for (const auto& s : list) a.push_back(s.toStdString());
    return a;
}
Json ids(const std::vector<std::int64_t>& list) {
    Json a = Json::array();
    for (const auto id : list) a.push_back(id);
    return a;
}
}  // namespace

Json DictionaryLexemeSenseSearchRequest::toJson() const {
    Json j = Json::object();
    j["language_code"] = languageCode.toStdString();
    j["translation_language_code"] = translationLanguageCode.toStdString();
    j["page"] = page;
    j["page_size"] = pageSize;
    j["exclude_sense_ids"] = ids(excludeSenseIds);
    if (!collectionLevels.empty()) j["collection_levels"] = texts(collectionLevels);
    return j;
}

// Unlike the search request, this one writes "collection_levels" even when the list is empty.
Json DictionaryOnboardingPicksRequest::toJson() const {
    Json j = Json::object();
    j["language_code"] = languageCode.toStdString();
    j["translation_language_code"] = translationLanguageCode.toStdString();
    j["limit"] = limit;
    j["collection_levels"] = texts(collectionLevels);
    j["interests"] = texts(interests);
    j["exclude_sense_ids"] = ids(excludeSenseIds);
    return j;
}

DictionaryTranslationResponse DictionaryTranslationResponse::fromJson(const Json& j) {
    return {dj::text(j, "translation")};
}

QString toString(TermContentType t) {
    return t == TermContentType::definition ? QStringLiteral("TermContentType.definition")
                                            : QStringLiteral("TermContentType.example");
}

}  // namespace tavirol
