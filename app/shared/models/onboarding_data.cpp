/*
 * Converts the onboarding answers to and from JSON and maps their enum values to stored names.
 * Both directions of a name mapping share one table per enum, indexed by the enum's numeric value.
 * Goals and interests travel through JSON as raw texts and turn into enum values only when goals()
 * or interests() is called, so a name this build does not know survives a load and a save. The
 * single-valued enum fields are resolved on loading instead, and an unknown name there is lost.
 */
#include "shared/models/onboarding_data.h"

#include "shared/utils/json.h"

#include <algorithm>
#include <array>

namespace tavirol {

namespace {

// Each table here must list its names in the declaration order of its enum, since position i
// stands for the value i. Inserting a value in the enum alone would shift every later name and
// leave the last value indexing past the end of the table. The texts are also what stored data
// holds, so changing one makes older data read as none.
constexpr std::array kSteps = {
    "learningLanguage", "learningLanguageMotivation", "translationLanguage", "proficiencyQuestion",
    "goalsQuestion", "goalsMotivation", "interestsQuestion", "interestsMotivation", "ageQuestion",
    "preparingPlacementTest", "placementTest", "universeMapIntro", "streakInfo", "learningTime",
    "notificationsSchedule", "homeWidgetIntro", "mascotIntro", "appStoreReviewRequest", "mascotMotivation",
    "signUpIntro", "signUpManual", "signUpSuccess", "pickTerms", "pickTermsMotivation", "learningSession",
    "learningResult", "appStoreReviewRequestAfterLesson", "finalRedirection",
};
constexpr std::array kAgeRanges = {"under18",    "from18to24", "from25to34",   "from35to44",
                                   "from45to54", "from55to64", "from65OrOlder"};
constexpr std::array kLearningTimes = {"fiveMinsDaily", "tenMinsDaily", "fifteenMinsOrMore"};
constexpr std::array kProficiencies = {"a0", "a1", "a2", "b1", "b2Plus"};
constexpr std::array kGoals = {"masterTheBasics",    "chatWithSpeakers",    "watchMovies", "learnAboutCulture",
                               "connectWithFriends", "impressMyColleagues", "aceMyTest",   "speakMoreFluently"};
constexpr std::array kInterests = {
    "sports",   "arts",   "business", "personalDevelopment", "animals", "society", "psychology",
    "foodAndDrink", "fashion", "gaming", "travel", "science", "astrology", "tech", "selfCare", "food",
    "shopping", "pets", "fitness", "tvMovies", "reading", "music", "workLife", "studies", "culture",
    "makingFriends", "romance",
};

// The position found becomes the enum value: "b1" is at position 3 of kProficiencies, which is
// OnboardingProficiency::b1. E appears only in the return type, so callers have to name it. The
// comparison is exact, including case.
template <class E, std::size_t N>
std::optional<E> lookup(const std::array<const char*, N>& names, const QString& n) {
    for (std::size_t i = 0; i < N; ++i) {
        if (n == QLatin1String(names[i])) return static_cast<E>(i);
    }
    return std::nullopt;
}

template <std::size_t N, class E>
QString nameIn(const std::array<const char*, N>& names, E v) {
    return QString::fromLatin1(names[static_cast<std::size_t>(v)]);
}


// None means the key is absent or does not hold an array; an empty array gives an empty list,
// which is a different answer. An item that is not a string becomes an empty text instead of being
// dropped, so the others keep their positions.
std::optional<std::vector<QString>> readTexts(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return std::nullopt;
    std::vector<QString> out;
    for (const auto& item : *it) {
        out.push_back(item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString());
    }
    return out;
}

void writeOpt(Json& j, const char* key, const std::optional<QString>& v) {
    j[key] = v ? Json(v->toStdString()) : Json(nullptr);
}

// A none list is written as null and an empty one as [], which lets readTexts tell them apart
// again.
void writeOpt(Json& j, const char* key, const std::optional<std::vector<QString>>& v) {
    if (!v) {
        j[key] = nullptr;
        return;
    }
    auto arr = Json::array();
    for (const auto& s : *v) arr.push_back(s.toStdString());
    j[key] = std::move(arr);
}

}  // namespace

namespace OnboardingEnums {
QString name(OnboardingStep v) { return nameIn(kSteps, v); }
QString name(AgeRange v) { return nameIn(kAgeRanges, v); }
QString name(LearningTime v) { return nameIn(kLearningTimes, v); }
QString name(OnboardingProficiency v) { return nameIn(kProficiencies, v); }
QString name(OnboardingGoal v) { return nameIn(kGoals, v); }
QString name(OnboardingInterest v) { return nameIn(kInterests, v); }
std::optional<OnboardingStep> stepFromName(const QString& n) { return lookup<OnboardingStep>(kSteps, n); }
std::optional<AgeRange> ageRangeFromName(const QString& n) { return lookup<AgeRange>(kAgeRanges, n); }
std::optional<LearningTime> learningTimeFromName(const QString& n) { return lookup<LearningTime>(kLearningTimes, n); }
std::optional<OnboardingProficiency> proficiencyFromName(const QString& n) {
    return lookup<OnboardingProficiency>(kProficiencies, n);
}
std::optional<OnboardingGoal> goalFromName(const QString& n) { return lookup<OnboardingGoal>(kGoals, n); }
std::optional<OnboardingInterest> interestFromName(const QString& n) {
    return lookup<OnboardingInterest>(kInterests, n);
}
}  // namespace OnboardingEnums

// Repeats are kept here, unlike in interests(): "watchMovies", "x", "watchMovies" gives
// watchMovies twice.
std::vector<OnboardingGoal> OnboardingData::goals() const {
    std::vector<OnboardingGoal> out;
    if (!goalStrings) return out;
    for (const auto& s : *goalStrings) {
        if (auto g = OnboardingEnums::goalFromName(s)) out.push_back(*g);
    }
    return out;
}

std::vector<OnboardingInterest> OnboardingData::interests() const {
    std::vector<OnboardingInterest> out;
    if (!interestStrings) return out;
    for (const auto& s : *interestStrings) {
        auto i = OnboardingEnums::interestFromName(s);
        // Searching the values already collected drops repeats while keeping the order of first
        // appearance, which a set sorted by value would lose.
        if (i && std::find(out.begin(), out.end(), *i) == out.end()) out.push_back(*i);
    }
    return out;
}

void to_json(Json& j, const OnboardingData& d) {
    // Starting from a fresh object discards whatever j held. Every field is then written, with
    // null for none, so the set of keys is always the same.
    j = Json::object();
    writeOpt(j, "ageRange", d.ageRange ? std::optional(OnboardingEnums::name(*d.ageRange)) : std::nullopt);
    writeOpt(j, "goalStrings", d.goalStrings);
    writeOpt(j, "interestStrings", d.interestStrings);
    writeOpt(j, "learningLanguage", d.learningLanguage);
    writeOpt(j, "learningTime", d.learningTime ? std::optional(OnboardingEnums::name(*d.learningTime)) : std::nullopt);
    writeOpt(j, "proficiency", d.proficiency ? std::optional(OnboardingEnums::name(*d.proficiency)) : std::nullopt);
    writeOpt(j, "translationLanguage", d.translationLanguage);
}

void from_json(const Json& j, OnboardingData& d) {
    // Resetting first means that no field of an earlier value stays behind, and that input other
    // than an object yields empty onboarding data instead of an error.
    d = OnboardingData{};
    if (!j.is_object()) return;
    if (auto s = json::storedText(j, "ageRange")) d.ageRange = OnboardingEnums::ageRangeFromName(*s);
    d.goalStrings = readTexts(j, "goalStrings");
    d.interestStrings = readTexts(j, "interestStrings");
    d.learningLanguage = json::storedText(j, "learningLanguage");
    if (auto s = json::storedText(j, "learningTime")) d.learningTime = OnboardingEnums::learningTimeFromName(*s);
    if (auto s = json::storedText(j, "proficiency")) d.proficiency = OnboardingEnums::proficiencyFromName(*s);
    d.translationLanguage = json::storedText(j, "translationLanguage");
}

}  // namespace tavirol
