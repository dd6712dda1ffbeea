/*
 * Converts the older backend's deck and term records from JSON and writes the bodies that create
 * or change a deck. Reading goes through small helpers that decide whether a missing key is an
 * error or has a fallback. Writing runs from the outside in: a deck body asks each of its terms
 * for its own JSON and collects the results in a list.
 */
#include "api/public_deck/public_deck_models.h"

namespace tavirol {

namespace {

// A text that must be present and a text; null counts as missing.
QString deckText(const Json& j, const char* key) {
    const Json* v = json::present(j, key);
    if (!v) throw JsonReadException(QStringLiteral("Missing \"%1\" in a public deck").arg(QLatin1String(key)));
    if (!v->is_string())
        throw JsonReadException(QStringLiteral("\"%1\" is %2, not a text").arg(QLatin1String(key), json::typeName(*v)));
    return json::str(v->get<std::string>());
}

bool deckBool(const Json& j, const char* key) {
    // Presence is checked separately because boolOr alone would turn a missing flag into false,
    // and a deck without its flag must fail.
    const Json* v = json::present(j, key);
    if (!v) throw JsonReadException(QStringLiteral("Missing \"%1\" in a public deck").arg(QLatin1String(key)));
    return json::boolOr(j, key, false);
}

// Goes through deckText, so a missing, null or non-text date fails before parsing is tried.
void requireDate(const Json& j, const char* key) {
    const QString text = deckText(j, key);
    if (!iso8601::parse(text))
        throw JsonReadException(QStringLiteral("\"%1\" is not a date-time: %2").arg(QLatin1String(key), text));
}

// Counts are a lenient part of a deck: when left out they read as 0 and do not fail it.
std::int64_t countOr0(const Json& j, const char* key) { return json::optionalInt(j, key).value_or(0); }

Json textList(const std::vector<QString>& texts) {
    Json out = Json::array();
    for (const auto& t : texts) out.push_back(json::key(t));
    return out;
}

}  // namespace

// The id, name, isPublic, both dates and both language codes must be present; the other keys have
// fallbacks. A missing ownerId stays none, but a missing ownerName or description becomes an empty
// text, so for those two absence can no longer be told from an empty value.
PublicDeckAllInfoModel PublicDeckAllInfoModel::fromJson(const Json& j) {
    json::requireObject(j, "a public deck");
    PublicDeckAllInfoModel m;
    m.id = deckText(j, "id");
    m.ownerId = json::optionalString(j, "ownerId");
    m.name = deckText(j, "name");
    m.description = json::optionalString(j, "description").value_or(QString());
    m.isPublic = deckBool(j, "isPublic");
    requireDate(j, "createdAt");
    requireDate(j, "updatedAt");
    m.termsCount = countOr0(j, "termsCount");
    m.downloadsCount = countOr0(j, "downloadsCount");
    m.ownerProviderUserId = json::optionalString(j, "ownerProviderUserId");
    m.ownerName = json::optionalString(j, "ownerName").value_or(QString());
    m.ownerImage = json::optionalString(j, "ownerImage").value_or(QString());
    m.isUserOwnDeck = json::boolOr(j, "isUserOwnDeck", false);
    m.learningLanguageCode = deckText(j, "learningLanguageCode");
    m.translationLanguageCode = deckText(j, "translationLanguageCode");
    return m;
}

PublicDeckTermModel PublicDeckTermModel::fromJson(const Json& j) {
    json::requireObject(j, "a public deck term");
    PublicDeckTermModel t;
    t.id = json::optionalString(j, "id");
    t.text = json::requiredString(j, "text");
    t.translation = json::requiredString(j, "translation");
    t.example = json::requiredString(j, "example");
    t.english = json::requiredString(j, "english");
    t.order = json::requiredInt(j, "order");
    return t;
}

Json PublicDeckTermModel::toJson() const {
    Json j = Json::object();
    j["id"] = id ? Json(json::key(*id)) : Json(nullptr);
    j["text"] = json::key(text);
    j["translation"] = json::key(translation);
    j["example"] = json::key(example);
    j["english"] = json::key(english);
    j["order"] = order;
    return j;
}

// Writes no "id" key at all, unlike a PublicDeckTermModel without an id, which writes null.
Json CreateTermModel::toJson() const {
    Json j = Json::object();
    j["text"] = json::key(text);
    j["translation"] = json::key(translation);
    j["example"] = json::key(example);
    j["english"] = json::key(english);
    j["order"] = order;
    return j;
}

Json CreatePublicDeckModel::toJson() const {
    Json j = Json::object();
    j["name"] = json::key(name);
    j["description"] = json::key(description);
    j["learningLanguageCode"] = json::key(learningLanguageCode);
    j["translationLanguageCode"] = json::key(translationLanguageCode);
    Json list = Json::array();
    for (const auto& t : terms) list.push_back(t.toJson());
    j["terms"] = std::move(list);
    return j;
}

// Each term's "order" is written as its field stands. Nothing here numbers the terms by position,
// so a caller that moves terms in the vector must set their order too.
Json UpdatePublicDeckModel::toJson() const {
    Json j = Json::object();
    j["deckId"] = json::key(deckId);
    j["name"] = json::key(name);
    j["description"] = json::key(description);
    j["isPublic"] = isPublic;
    j["termIdsToDelete"] = textList(termIdsToDelete);
    Json list = Json::array();
    for (const auto& t : terms) list.push_back(t.toJson());
    j["terms"] = std::move(list);
    return j;
}

}  // namespace tavirol
