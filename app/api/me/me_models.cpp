/*
 * Converts the profile change, the profile answer and the marketing attribution between fields and
 * JSON. Writing leaves out what is not set, so an omitted key stays distinct from an empty list.
 * Reading takes a missing list as empty but throws when a list has the wrong type or content.
 */
#include "api/me/me_models.h"

namespace tavirol {

namespace {
Json meTexts(const std::vector<QString>& list) {
    Json a = Json::array();
    for (const auto& s : list) a.push_back(s.toStdString());
    return a;
}
// One element that is not a text fails the whole list: ["a"] gives one entry, ["a", 1] throws.
std::vector<QString> meTextList(const Json& j, const char* key) {
    const Json* v = json::present(j, key);
    if (!v) return {};
    if (!v->is_array()) throw JsonReadException(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    std::vector<QString> out;
    for (const auto& item : *v) {
        if (!item.is_string()) throw JsonReadException(QStringLiteral("\"%1\" must hold texts").arg(QLatin1String(key)));
        out.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}
}  // namespace

Json PatchMeRequest::toJson() const {
    Json j = Json::object();
    if (displayName) j["display_name"] = displayName->toStdString();
    if (ageRange) j["age_range"] = ageRange->toStdString();
    if (learningTime) j["learning_time"] = learningTime->toStdString();
    if (proficiencyLevel) j["proficiency_level"] = proficiencyLevel->toStdString();
    // A list that is set but empty is still written, as []; only an unset one omits the key. The
    // same holds for the interests.
    if (goals) j["goals"] = meTexts(*goals);
    if (interests) j["interests"] = meTexts(*interests);
    if (notificationTime) j["notification_time"] = *notificationTime;
    return j;
}

// An absent text stays unset, but for goals and interests the result cannot tell a missing list
// from an empty one.
MeResponse MeResponse::fromJson(const Json& j) {
    MeResponse r;
    r.displayName = json::optionalString(j, "display_name");
    r.ageRange = json::optionalString(j, "age_range");
    r.learningTime = json::optionalString(j, "learning_time");
    r.proficiencyLevel = json::optionalString(j, "proficiency_level");
    r.goals = meTextList(j, "goals");
    r.interests = meTextList(j, "interests");
    r.notificationTime = json::optionalInt(j, "notification_time");
    return r;
}

bool MarketingAttributionPatch::hasUsefulData() const {
    // A value of spaces alone counts as unset. This is the same test as in toJson, and the two
    // must agree, because the caller uses it to avoid sending an empty object. A new field has to
    // be added both here and there.
    for (const auto* v : {&fbclid, &fbc, &fbp, &eventSourceUrl, &branchReferringLink, &branchLinkId})
        if (*v && !(*v)->trimmed().isEmpty()) return true;
    return false;
}

Json MarketingAttributionPatch::toJson() const {
    Json j = Json::object();
    const auto put = [&](const char* key, const std::optional<QString>& v) {
        if (v && !v->trimmed().isEmpty()) j[key] = v->trimmed().toStdString();
    };
    put("fbclid", fbclid);
    put("fbc", fbc);
    put("fbp", fbp);
    put("event_source_url", eventSourceUrl);
    put("branch_referring_link", branchReferringLink);
    put("branch_link_id", branchLinkId);
    return j;
}

}  // namespace tavirol
