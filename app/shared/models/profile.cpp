/*
 * Describes how a profile is stored and provides its copy, its log text and its query by user id.
 * Simple members are bound to properties directly, while lists, the onboarding answers and the
 * onboarding step go through getter and setter pairs that convert them to JSON or to a name. The
 * setters turn missing or wrongly shaped values into none, so a damaged field does not stop the
 * rest of the profile from loading.
 */
#include "shared/models/profile.h"

namespace tavirol {

namespace {

// Keeps a none list ("null") apart from an empty one ("[]") in the log text.
QString listText(const std::optional<std::vector<QString>>& v) {
    if (!v) return QStringLiteral("null");
    return QStringLiteral("[") + QStringList(v->begin(), v->end()).join(QStringLiteral(", ")) + QStringLiteral("]");
}

// Lists of texts and embedded objects are JSON text; a none value is stored as SQL NULL.
isar::Json textsToJson(const std::vector<QString>& v) {
    auto arr = isar::Json::array();
    for (const auto& s : v) arr.push_back(s.toStdString());
    return arr;
}

// Mirrors textsToJson. Anything but an array reads as none, and an item that is not a string
// becomes an empty text, so the length of the list is preserved.
std::optional<std::vector<QString>> textsFromJson(const std::optional<isar::Json>& j) {
    if (!j || !j->is_array()) return std::nullopt;
    std::vector<QString> out;
    for (const auto& item : *j) out.push_back(item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString());
    return out;
}

}  // namespace

// Starts from a full copy, so a field added to Profile later is carried over unless it is reset
// here. That includes showDebugFeatures, which the schema leaves out.
Profile Profile::copyWith(const QString& newUid) const {
    Profile p = *this;
    p.id = kFixedId;
    p.uid = newUid;
    p.currentLanguagePairString.reset();
    p.languagePairsStrings.reset();
    return p;
}

QString Profile::toString() const {
    const QStringList parts = {
        QStringLiteral("uid: ") + uid,
        QStringLiteral("recentCollectionsIds: ") + listText(recentCollectionsIds),
        QStringLiteral("swipeSessionsCount: ") + QString::number(swipeSessionsCount),
        QStringLiteral("showDebugFeatures: ") + (showDebugFeatures ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("lastReviewRequestDate: ") +
            (lastReviewRequestDate ? lastReviewRequestDate->toLocal().toString(Qt::ISODateWithMs) : QStringLiteral("null")),
        QStringLiteral("onboardingStep: ") +
            (onboardingStep ? OnboardingEnums::name(*onboardingStep) : QStringLiteral("null")),
    };
    return QStringLiteral("Profile(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

const isar::CollectionSchema<Profile>& Profile::isarSchema() {
    using isar::Json;
    // Built once, on the first call, and kept for the life of the program, so callers may hold on
    // to the reference. The quoted names are separate from the member names: a member can be
    // renamed freely, but its quoted name has to stay the same to match existing data.
    static const auto schema =
        isar::CollectionSchema<Profile>("Profile", &Profile::id)
            .property("currentLanguagePairString", &Profile::currentLanguagePairString)
            .property(
                "languagePairsStrings",
                [](const Profile& p) -> std::optional<Json> {
                    if (!p.languagePairsStrings) return std::nullopt;
                    return textsToJson(*p.languagePairsStrings);
                },
                [](Profile& p, std::optional<std::optional<Json>> j) {
                    // The stored value arrives in two nested optionals. An empty outer one is
                    // flattened to none here, so both cases end in the same result.
                    p.languagePairsStrings = textsFromJson(j ? *j : std::nullopt);
                })
            .property("lastReviewRequestDate", &Profile::lastReviewRequestDate)
            .property("notificationTime", &Profile::notificationTime)
            .property(
                "onboardingData",
                [](const Profile& p) -> std::optional<Json> {
                    if (!p.onboardingData) return std::nullopt;
                    return Json(*p.onboardingData);
                },
                [](Profile& p, std::optional<std::optional<Json>> j) {
                    // The checks run from the outside in, because each dereference relies on the
                    // one before it. The final object test keeps a null or a list from producing
                    // an engaged but empty OnboardingData.
                    if (!j || !*j || !(*j)->is_object()) {
                        p.onboardingData.reset();
                        return;
                    }
                    p.onboardingData = (*j)->get<OnboardingData>();
                })
            .property(
                "onboardingStep",
                [](const Profile& p) -> std::optional<QString> {
                    if (!p.onboardingStep) return std::nullopt;
                    return OnboardingEnums::name(*p.onboardingStep);
                },
                [](Profile& p, std::optional<std::optional<QString>> name) {
                    // A stored name that no longer matches a step gives none, and saving the
                    // profile afterwards writes none in its place.
                    p.onboardingStep = name && *name ? OnboardingEnums::stepFromName(**name) : std::nullopt;
                })
            .property(
                "recentCollectionsIds",
                [](const Profile& p) -> std::optional<Json> {
                    if (!p.recentCollectionsIds) return std::nullopt;
                    return textsToJson(*p.recentCollectionsIds);
                },
                [](Profile& p, std::optional<std::optional<Json>> j) {
                    // A value that is not an array leaves none here, not the empty list that a
                    // newly constructed profile starts with, so readers must handle both.
                    p.recentCollectionsIds = textsFromJson(j ? *j : std::nullopt);
                })
            .property("swipeSessionsCount", &Profile::swipeSessionsCount)
            .property("uid", &Profile::uid)
            .index("uid", {{"uid"}});
    return schema;
}

namespace ProfileQuery {
isar::Condition uidEqualTo(const QString& uid) { return isar::Condition::equalTo("uid", uid); }
}  // namespace ProfileQuery

}  // namespace tavirol
