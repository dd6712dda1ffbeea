/*
 * Reads and writes the records of shared term lists and maps their enumerations to the backend's
 * words. Small typed readers do the work: a missing or null key gives a default, while a value of
 * the wrong kind throws an error naming the key. List, share and deck records are built from these
 * readers, some checking keys whose values they do not keep. The same code also sorts refused
 * visibility changes into reasons and normalises share codes, which the API calls rely on before
 * they build a path.
 */
#include "api/shared_lists/shared_lists_models.h"

#include <QRegularExpression>

namespace tavirol {

namespace {

// Never returns, so callers can go on to use the value after the check without an else branch.
[[noreturn]] void shareWrongKind(const char* key, const Json& value, const char* expected) {
    throw JsonReadException(QStringLiteral("\"") + QLatin1String(key) + QStringLiteral("\" must be ") +
                            QLatin1String(expected) + QStringLiteral(", not ") + json::typeName(value));
}

QString shareTextOf(const Json& object, const char* key) {
    const Json* v = json::present(object, key);
    if (!v) return {};
    if (!v->is_string()) shareWrongKind(key, *v, "a text");
    return json::str(v->get<std::string>());
}

// The kind is checked first, so the text "5" throws and is not taken as 5; only a missing or null
// key gives 0.
std::int64_t shareNumberOf(const Json& object, const char* key) {
    const Json* v = json::present(object, key);
    if (!v) return 0;
    if (!v->is_number()) shareWrongKind(key, *v, "a number");
    return json::numberTruncOr(object, key, 0);
}

// Text items that are not blank, kept as sent; other items skipped.
std::vector<QString> shareCoverItems(const Json& object, const char* key) {
    const Json* v = json::present(object, key);
    if (!v) return {};
    if (!v->is_array()) shareWrongKind(key, *v, "a list");
    std::vector<QString> out;
    for (const auto& item : *v) {
        if (!item.is_string()) continue;
        QString text = json::str(item.get<std::string>());
        // The trim only tests for blankness. The text itself is stored untrimmed, so " cat " keeps
        // its spaces.
        if (text.trimmed().isEmpty()) continue;
        out.push_back(std::move(text));
    }
    return out;
}

Json shareTextArray(const std::vector<QString>& items) {
    Json a = Json::array();
    for (const auto& s : items) a.push_back(s.toStdString());
    return a;
}

}  // namespace

// The link case shares the final return, so a value outside the enumeration also gives "link".
// With no default label, a compiler that warns about switches can point out a new enumerator left
// out here.
QString DeckVisibilities::value(DeckVisibility v) {
    switch (v) {
    case DeckVisibility::private_: return QStringLiteral("private");
    case DeckVisibility::public_: return QStringLiteral("public");
    case DeckVisibility::link: break;
    }
    return QStringLiteral("link");
}

// Tries the enumerators through value(), so both directions share one spelling; a new enumerator
// must join the loop's list too. The match is exact: "Public", an unknown word and no text all
// give link.
DeckVisibility DeckVisibilities::fromValue(const std::optional<QString>& text) {
    for (DeckVisibility v : {DeckVisibility::private_, DeckVisibility::link, DeckVisibility::public_})
        if (text && *text == value(v)) return v;
    return DeckVisibility::link;
}

TermListShare TermListShare::fromJson(const Json& object) {
    TermListShare s;
    s.listClientId = shareTextOf(object, "list_client_id");
    s.code = shareTextOf(object, "code");
    const Json* visibility = json::present(object, "visibility");
    // A number here throws, while an unknown word passes on to fromValue and becomes link.
    if (visibility && !visibility->is_string()) shareWrongKind("visibility", *visibility, "a text");
    s.visibility = DeckVisibilities::fromValue(visibility ? std::optional(json::str(visibility->get<std::string>()))
                                                          : std::nullopt);
    s.openedCount = shareNumberOf(object, "opened_count");
    s.title = shareTextOf(object, "title");
    s.description = shareTextOf(object, "description");
    s.wordCount = shareNumberOf(object, "word_count");
    s.coverImageUrls = shareCoverItems(object, "cover_image_urls");
    s.coverWords = shareCoverItems(object, "cover_words");
    if (const Json* hidden = json::present(object, "hidden")) {
        if (!hidden->is_boolean()) shareWrongKind("hidden", *hidden, "a boolean");
        s.hidden = hidden->get<bool>();
    }
    // The value is not stored, yet a wrong kind still fails the whole share.
    if (const Json* added = json::present(object, "added_count"); added && !added->is_number())
        shareWrongKind("added_count", *added, "a number");
    return s;
}

// Uses the keys that fromJson stores, so a share can be read back, except that blank cover items
// are written here and skipped there.
Json TermListShare::toJson() const {
    return Json{{"list_client_id", listClientId.toStdString()},
                {"code", code.toStdString()},
                {"visibility", DeckVisibilities::value(visibility).toStdString()},
                {"opened_count", openedCount},
                {"title", title.toStdString()},
                {"description", description.toStdString()},
                {"word_count", wordCount},
                {"cover_image_urls", shareTextArray(coverImageUrls)},
                {"cover_words", shareTextArray(coverWords)},
                {"hidden", hidden}};
}

namespace {
QString shareRefusalKey(PublicRefusal r) {
    switch (r) {
    case PublicRefusal::notAllowed: return QStringLiteral("shared_list.refused.not_allowed");
    case PublicRefusal::paused: return QStringLiteral("shared_list.refused.paused");
    case PublicRefusal::checkUnavailable: break;
    }
    return QStringLiteral("shared_list.refused.check_unavailable");
}
}  // namespace

DeckPublicRefused::DeckPublicRefused(PublicRefusal reason)
    : AppError(QStringLiteral("The visibility was refused"), shareRefusalKey(reason)), reason_(reason) {}

// Sorts a 422 by the reason inside "details": {"details": {"reason": "public_paused"}} gives
// paused. A missing, wrongly typed or unknown reason still counts as a refusal, with
// checkUnavailable. Nothing is returned only for another status or a body that is not an object.
std::optional<DeckPublicRefused> DeckPublicRefused::fromResponse(int statusCode, const Json& body) {
    if (statusCode != 422 || !body.is_object()) return std::nullopt;
    const Json* details = json::member(body, "details");
    const Json* reason = details && details->is_object() ? json::member(*details, "reason") : nullptr;
    const std::string text = reason && reason->is_string() ? reason->get<std::string>() : std::string();
    if (text == "not_allowed") return DeckPublicRefused(PublicRefusal::notAllowed);
    if (text == "public_paused") return DeckPublicRefused(PublicRefusal::paused);
    return DeckPublicRefused(PublicRefusal::checkUnavailable);
}

// ---- The reader's records ----

namespace {

bool sharedFlagOf(const Json& object, const char* key) {
    const Json* v = json::present(object, key);
    if (!v) return false;
    if (!v->is_boolean()) shareWrongKind(key, *v, "a boolean");
    return v->get<bool>();
}

// Stays empty for a missing number, so a word without a sense id can be told from one whose id is
// 0, which shareNumberOf would blur.
std::optional<std::int64_t> sharedOptionalNumberOf(const Json& object, const char* key) {
    const Json* v = json::present(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) shareWrongKind(key, *v, "a number");
    return json::optionalNumberTrunc(object, key);
}

// Checks the kind of a key whose value is not kept.
void sharedCheckKind(const Json& object, const char* key, bool number) {
    // A true `number` demands a number, a false one a text; missing and null keys pass.
    const Json* v = json::present(object, key);
    if (!v) return;
    if (number && !v->is_number()) shareWrongKind(key, *v, "a number");
    if (!number && !v->is_string()) shareWrongKind(key, *v, "a text");
}

// Looks for the picture in two steps: a non-empty "thumb_url" inside "image" wins, otherwise
// "image_url" is read. The first step passes over wrong kinds while the second throws, and
// "image_url" is not looked at once a thumbnail was found.
SharedListDictionaryWord sharedDictionaryOf(const Json& object) {
    const Json* sense = json::present(object, "sense_id");
    if (!sense) throw JsonReadException(QStringLiteral("a dictionary word must carry \"sense_id\""));
    if (!sense->is_number()) shareWrongKind("sense_id", *sense, "a number");
    sharedCheckKind(object, "text", false);
    SharedListDictionaryWord d;
    d.translation = shareTextOf(object, "translation");
    if (const Json* image = json::present(object, "image"); image && image->is_object()) {
        const Json* thumb = json::member(*image, "thumb_url");
        if (thumb && thumb->is_string() && !thumb->get<std::string>().empty())
            d.imageUrl = json::str(thumb->get<std::string>());
    }
    if (!d.imageUrl)
        if (const Json* url = json::present(object, "image_url")) {
            if (!url->is_string()) shareWrongKind("image_url", *url, "a text");
            d.imageUrl = json::str(url->get<std::string>());
        }
    return d;
}

}  // namespace

SharedListWord SharedListWord::fromJson(const Json& object) {
    SharedListWord w;
    w.senseId = sharedOptionalNumberOf(object, "sense_id");
    w.lexemeId = sharedOptionalNumberOf(object, "lexeme_id");
    w.text = shareTextOf(object, "text");
    w.translation = shareTextOf(object, "translation");
    w.definition = shareTextOf(object, "definition");
    w.example = shareTextOf(object, "example");
    // A "dictionary" of another kind is ignored, but an object without "sense_id" throws, and that
    // ends the reading of the whole SharedList.
    if (const Json* d = json::present(object, "dictionary"); d && d->is_object()) w.dictionary = sharedDictionaryOf(*d);
    w.readerTranslation = shareTextOf(object, "reader_translation");
    return w;
}

SharedList SharedList::fromJson(const Json& object) {
    SharedList l;
    l.code = shareTextOf(object, "code");
    l.title = shareTextOf(object, "title");
    l.description = shareTextOf(object, "description");
    l.openedCount = shareNumberOf(object, "opened_count");
    l.ownerName = shareTextOf(object, "owner_name");
    l.isOwn = sharedFlagOf(object, "is_own");
    l.learningLanguageCode = shareTextOf(object, "learning_language_code");
    l.translationLanguageCode = shareTextOf(object, "translation_language_code");
    // Comes from the answer and not from the words read below, so it can differ from words.size(),
    // for example when items that are not objects are skipped.
    l.wordCount = shareNumberOf(object, "word_count");
    if (const Json* words = json::present(object, "words")) {
        if (!words->is_array()) shareWrongKind("words", *words, "a list");
        for (const auto& item : *words)
            if (item.is_object()) l.words.push_back(SharedListWord::fromJson(item));
    }
    sharedCheckKind(object, "visibility", false);
    sharedCheckKind(object, "added_count", true);
    return l;
}

// Carries covers where SharedList carries words. The description and added count are checked for
// their kind but not kept.
PublicDeck PublicDeck::fromJson(const Json& object) {
    PublicDeck d;
    d.code = shareTextOf(object, "code");
    d.title = shareTextOf(object, "title");
    d.ownerName = shareTextOf(object, "owner_name");
    d.isOwn = sharedFlagOf(object, "is_own");
    d.wordCount = shareNumberOf(object, "word_count");
    d.openedCount = shareNumberOf(object, "opened_count");
    d.coverImageUrls = shareCoverItems(object, "cover_image_urls");
    d.coverWords = shareCoverItems(object, "cover_words");
    sharedCheckKind(object, "description", false);
    sharedCheckKind(object, "added_count", true);
    return d;
}

std::optional<QString> shareCodeOf(const QString& text) {
    // Eight characters from 2-9 and a-z without i, l and o. The pattern is built on the first call
    // and reused.
    static const QRegularExpression pattern(QStringLiteral("^[2-9a-hjkmnp-z]{8}$"));
    // Normalised before the match, and that form is what callers get: " AB2CD3EF " gives
    // "ab2cd3ef", while "hello234" fails on its l and o.
    const QString code = text.trimmed().toLower();
    if (!pattern.match(code).hasMatch()) return std::nullopt;
    return code;
}

QString DeckReportReasons::value(DeckReportReason reason) {
    switch (reason) {
    case DeckReportReason::offensive: return QStringLiteral("offensive");
    case DeckReportReason::spam: return QStringLiteral("spam");
    case DeckReportReason::wrongWords: return QStringLiteral("wrong_words");
    case DeckReportReason::other: break;
    }
    return QStringLiteral("other");
}

// The vector lives until the program ends, so the returned reference may be kept. A new reason
// must be added here and in value(), where it would otherwise be sent as "other".
const std::vector<DeckReportReason>& DeckReportReasons::all() {
    static const std::vector<DeckReportReason> reasons{DeckReportReason::offensive, DeckReportReason::spam,
                                                       DeckReportReason::wrongWords, DeckReportReason::other};
    return reasons;
}

}  // namespace tavirol
