#pragma once
// The onboarding answers' texts (translation keys, icons, dictionary levels) and the
// language texts of the language motivation and proficiency pages.
#include "shared/models/onboarding_data.h"
#include "shared/services/languages_service/learning_language.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavirol {

// A translation key with its positional arguments.
struct OnboardingText {
    QString key;
    QStringList args;
    bool operator==(const OnboardingText&) const = default;
};

namespace OnboardingAnswerTexts {
// Goals: the label and the motivation description; the keys that name the language get
// `language`'s name as their one argument ("" when none is given).
OnboardingText label(OnboardingGoal goal, const std::optional<LearningLanguage>& language = std::nullopt);
OnboardingText description(OnboardingGoal goal, const std::optional<LearningLanguage>& language = std::nullopt);
// The description as rich text: every "*...*" becomes bold (weight 700), the rest is
// escaped plain text. Takes the translated text.
QString richDescription(const QString& translated);
// "onboarding.interest.<name>".
QString label(OnboardingInterest interest);
// The title key (a0 reads the a1 title, a1 the a2 title), the icon name and the levels.
QString title(OnboardingProficiency proficiency);
QString icon(OnboardingProficiency proficiency);
std::vector<QString> collectionLevels(OnboardingProficiency proficiency);
QString label(AgeRange age);
QString title(LearningTime time);
QString subtitle(LearningTime time);
}  // namespace OnboardingAnswerTexts

namespace OnboardingLanguageTexts {
// 1 en-US, 2 es-ES, 3 Korean, 4 Japanese, 5 German, 6 any other or none.
int popularLanguageRank(const std::optional<LearningLanguage>& language);
bool isPopular(const std::optional<LearningLanguage>& language);
// Removes one trailing bracket group (ASCII or full-width, without brackets inside) with
// the white space around it; a text that would become empty is kept as it is.
QString withoutRegion(const QString& text);
}  // namespace OnboardingLanguageTexts

}  // namespace tavirol
