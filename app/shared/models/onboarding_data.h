#pragma once
// The onboarding answers kept in the profile, and the onboarding enumerations whose value
// names the profile stores. A stored name that matches no value reads as none.
#include "shared/utils/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace tavirol {

// The steps of the onboarding flow, in declaration order. The profile stores the name.
enum class OnboardingStep {
    learningLanguage,
    learningLanguageMotivation,
    translationLanguage,
    proficiencyQuestion,
    goalsQuestion,
    goalsMotivation,
    interestsQuestion,
    interestsMotivation,
    ageQuestion,
    preparingPlacementTest,
    placementTest,
    universeMapIntro,
    streakInfo,
    learningTime,
    notificationsSchedule,
    homeWidgetIntro,
    mascotIntro,
    appStoreReviewRequest,
    mascotMotivation,
    signUpIntro,
    signUpManual,
    signUpSuccess,
    pickTerms,
    pickTermsMotivation,
    learningSession,
    learningResult,
    appStoreReviewRequestAfterLesson,
    finalRedirection,
};

enum class AgeRange { under18, from18to24, from25to34, from35to44, from45to54, from55to64, from65OrOlder };
enum class LearningTime { fiveMinsDaily, tenMinsDaily, fifteenMinsOrMore };
enum class OnboardingProficiency { a0, a1, a2, b1, b2Plus };
enum class OnboardingGoal {
    masterTheBasics,
    chatWithSpeakers,
    watchMovies,
    learnAboutCulture,
    connectWithFriends,
    impressMyColleagues,
    aceMyTest,
    speakMoreFluently,
};
enum class OnboardingInterest {
    sports,
    arts,
    business,
    personalDevelopment,
    animals,
    society,
    psychology,
    foodAndDrink,
    fashion,
    gaming,
    travel,
    science,
    astrology,
    tech,
    selfCare,
    food,
    shopping,
    pets,
    fitness,
    tvMovies,
    reading,
    music,
    workLife,
    studies,
    culture,
    makingFriends,
    romance,
};

namespace OnboardingEnums {
QString name(OnboardingStep v);
QString name(AgeRange v);
QString name(LearningTime v);
QString name(OnboardingProficiency v);
QString name(OnboardingGoal v);
QString name(OnboardingInterest v);
// Exact name look-ups; none for a name that matches no value.
std::optional<OnboardingStep> stepFromName(const QString& name);
std::optional<AgeRange> ageRangeFromName(const QString& name);
std::optional<LearningTime> learningTimeFromName(const QString& name);
std::optional<OnboardingProficiency> proficiencyFromName(const QString& name);
std::optional<OnboardingGoal> goalFromName(const QString& name);
std::optional<OnboardingInterest> interestFromName(const QString& name);
}  // namespace OnboardingEnums

struct OnboardingData {
    std::optional<AgeRange> ageRange{};
    std::optional<std::vector<QString>> goalStrings{};
    std::optional<std::vector<QString>> interestStrings{};
    std::optional<QString> learningLanguage{};
    std::optional<LearningTime> learningTime{};
    std::optional<OnboardingProficiency> proficiency{};
    std::optional<QString> translationLanguage{};

    // The goals named in goalStrings, in stored order; unknown names are skipped.
    std::vector<OnboardingGoal> goals() const;
    // The interests named in interestStrings, in first-seen order without repeats;
    // unknown names are skipped.
    std::vector<OnboardingInterest> interests() const;

    bool operator==(const OnboardingData&) const = default;
};

void to_json(Json& j, const OnboardingData& d);
void from_json(const Json& j, OnboardingData& d);

}  // namespace tavirol
