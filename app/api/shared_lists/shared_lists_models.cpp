#include "api/shared_lists/shared_lists_models.h"

namespace tavirol {

namespace {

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

QString DeckVisibilities::value(DeckVisibility v) {
    switch (v) {
    case DeckVisibility::private_: return QStringLiteral("private");
    case DeckVisibility::public_: return QStringLiteral("public");
    case DeckVisibility::link: break;
    }
    return QStringLiteral("link");
}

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
    if (const Json* added = json::present(object, "added_count"); added && !added->is_number())
        shareWrongKind("added_count", *added, "a number");
    return s;
}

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

std::optional<DeckPublicRefused> DeckPublicRefused::fromResponse(int statusCode, const Json& body) {
    if (statusCode != 422 || !body.is_object()) return std::nullopt;
    const Json* details = json::member(body, "details");
    const Json* reason = details && details->is_object() ? json::member(*details, "reason") : nullptr;
    const std::string text = reason && reason->is_string() ? reason->get<std::string>() : std::string();
    if (text == "not_allowed") return DeckPublicRefused(PublicRefusal::notAllowed);
    if (text == "public_paused") return DeckPublicRefused(PublicRefusal::paused);
    return DeckPublicRefused(PublicRefusal::checkUnavailable);
}

}  // namespace tavirol
