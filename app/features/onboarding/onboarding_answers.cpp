/*
 * Turns onboarding answers into translation keys, icon names and dictionary levels, and ranks and
 * shortens language names. Nothing is translated here: the callers get keys with their arguments,
 * and richDescription expects text that is already translated. The goal texts share one table, and
 * the two learning time texts share one key stem. The switches over the answers have no default
 * case, so a value outside the enumerators falls through to the empty result after the switch.
 */
#include "features/onboarding/onboarding_answers.h"

#include <QRegularExpression>

namespace tavirol {

namespace OnboardingAnswerTexts {

namespace {
// The two flags are separate because a goal can name the language in one text and not in the
// other: chatWithSpeakers does so in its label alone, impressMyColleagues in its description
// alone. They have to agree with the placeholders in the translations.
struct GoalKeys {
    const char* label;
    bool labelNamesLanguage;
    const char* description;
    bool descriptionNamesLanguage;
};

GoalKeys keysOf(OnboardingGoal goal) {
    switch (goal) {
    case OnboardingGoal::masterTheBasics:
        return {"onboarding.goals.master_basics", false, "onboarding.goals.motivation.master_basics", false};
    case OnboardingGoal::chatWithSpeakers:
        return {"onboarding.goals.chat_with_speakers", true, "onboarding.goals.motivation.chat_with_speakers", false};
    case OnboardingGoal::watchMovies:
        return {"onboarding.goals.watch_movies", true, "onboarding.goals.motivation.watch_movies", true};
    case OnboardingGoal::learnAboutCulture:
        return {"onboarding.goals.learn_culture", true, "onboarding.goals.motivation.learn_culture", true};
    case OnboardingGoal::connectWithFriends:
        return {"onboarding.goals.connect_friends", false, "onboarding.goals.motivation.connect_friends", false};
    case OnboardingGoal::impressMyColleagues:
        return {"onboarding.goals.impress_colleagues", false, "onboarding.goals.motivation.impress_colleagues", true};
    case OnboardingGoal::aceMyTest:
        return {"onboarding.goals.ace_test", true, "onboarding.goals.motivation.ace_test", false};
    // The key endings differ here, speak_fluently for the label and speak_more_fluently for the
    // motivation, so one cannot be derived from the other.
    case OnboardingGoal::speakMoreFluently:
        return {"onboarding.goals.speak_fluently", false, "onboarding.goals.motivation.speak_more_fluently", false};
    }
    return {"", false, "", false};
}

OnboardingText withLanguage(const char* key, bool namesLanguage, const std::optional<LearningLanguage>& language) {
    OnboardingText text{QString::fromUtf8(key), {}};
    // The argument is added even without a language, which keeps the argument count equal to what
    // the key expects. watchMovies without a language gives its key and one empty string;
    // masterTheBasics gives its key and no arguments.
    if (namesLanguage) text.args << (language ? language->name : QString());
    return text;
}
}  // namespace

OnboardingText label(OnboardingGoal goal, const std::optional<LearningLanguage>& language) {
    const GoalKeys k = keysOf(goal);
    return withLanguage(k.label, k.labelNamesLanguage, language);
}

OnboardingText description(OnboardingGoal goal, const std::optional<LearningLanguage>& language) {
    const GoalKeys k = keysOf(goal);
    return withLanguage(k.description, k.descriptionNamesLanguage, language);
}

QString richDescription(const QString& translated) {
    // The lazy group ends at the nearest asterisk, so "*a* and *b*" gives two bold parts; a greedy
    // one would make a single part of it all. A lone asterisk has no match and stays in the text.
    static const QRegularExpression starred(QStringLiteral("\\*(.*?)\\*"));
    QString out;
    qsizetype at = 0;
    auto it = starred.globalMatch(translated);
    while (it.hasNext()) {
        const auto m = it.next();
        // Each piece is escaped separately, after matching, so the bold tags added here work while
        // markup characters in the translation show as plain text. For "Go *far* now" the match
        // spans 3 to 8: "Go " is copied, "far" becomes bold, and copying resumes at 8.
        out += translated.mid(at, m.capturedStart() - at).toHtmlEscaped();
        out += QStringLiteral("<b>") + m.captured(1).toHtmlEscaped() + QStringLiteral("</b>");
        at = m.capturedEnd();
    }
    // Adds what follows the last match, or the whole text when nothing matched, since at is then
    // still 0.
    out += translated.mid(at).toHtmlEscaped();
    return out;
}

// The enum's name becomes part of the key, so renaming an interest there also needs renamed
// translations.
QString label(OnboardingInterest interest) { return QStringLiteral("onboarding.interest.") + OnboardingEnums::name(interest); }

QString title(OnboardingProficiency proficiency) {
    switch (proficiency) {
    case OnboardingProficiency::a0: return QStringLiteral("onboarding.proficiency.a1.title");
    case OnboardingProficiency::a1:
    case OnboardingProficiency::a2: return QStringLiteral("onboarding.proficiency.a2.title");
    case OnboardingProficiency::b1: return QStringLiteral("onboarding.proficiency.b1.title");
    case OnboardingProficiency::b2Plus: return QStringLiteral("onboarding.proficiency.b2plus.title");
    }
    return {};
}

QString icon(OnboardingProficiency proficiency) {
    switch (proficiency) {
    case OnboardingProficiency::a0: return QStringLiteral("emoji_objects");
    case OnboardingProficiency::a1:
    case OnboardingProficiency::a2: return QStringLiteral("menu_book");
    case OnboardingProficiency::b1: return QStringLiteral("forum");
    case OnboardingProficiency::b2Plus: return QStringLiteral("auto_awesome");
    }
    return {};
}

// The levels follow the answer itself, unlike the title keys, which are shifted: a0 searches A0
// although its title key says a1. a1 and a2 both search A1 and A2, and b2Plus also takes in C1.
std::vector<QString> collectionLevels(OnboardingProficiency proficiency) {
    switch (proficiency) {
    case OnboardingProficiency::a0: return {QStringLiteral("A0")};
    case OnboardingProficiency::a1:
    case OnboardingProficiency::a2: return {QStringLiteral("A1"), QStringLiteral("A2")};
    case OnboardingProficiency::b1: return {QStringLiteral("B1")};
    case OnboardingProficiency::b2Plus: return {QStringLiteral("B2"), QStringLiteral("C1")};
    }
    return {};
}

QString label(AgeRange age) {
    switch (age) {
    case AgeRange::under18: return QStringLiteral("onboarding.age.under18");
    case AgeRange::from18to24: return QStringLiteral("onboarding.age.18to24");
    case AgeRange::from25to34: return QStringLiteral("onboarding.age.25to34");
    case AgeRange::from35to44: return QStringLiteral("onboarding.age.35to44");
    case AgeRange::from45to54: return QStringLiteral("onboarding.age.45to54");
    case AgeRange::from55to64: return QStringLiteral("onboarding.age.55to64");
    case AgeRange::from65OrOlder: return QStringLiteral("onboarding.age.65OrOlder");
    }
    return {};
}

namespace {
// Title and subtitle keys must keep this common stem: tenMinsDaily gives
// onboarding.learningTime.10MinsDaily and the same key ending in Subtitle.
QString learningTimeStem(LearningTime time) {
    switch (time) {
    case LearningTime::fiveMinsDaily: return QStringLiteral("onboarding.learningTime.5MinsDaily");
    case LearningTime::tenMinsDaily: return QStringLiteral("onboarding.learningTime.10MinsDaily");
    case LearningTime::fifteenMinsOrMore: return QStringLiteral("onboarding.learningTime.15MinsOrMore");
    }
    return {};
}
}  // namespace

QString title(LearningTime time) { return learningTimeStem(time); }
QString subtitle(LearningTime time) { return learningTimeStem(time) + QStringLiteral("Subtitle"); }

}  // namespace OnboardingAnswerTexts

namespace OnboardingLanguageTexts {

// English and Spanish count for one country only, so en-GB, or en without a country, ranks 6.
// Korean, Japanese and German match whatever the country. The comparisons are case-sensitive.
int popularLanguageRank(const std::optional<LearningLanguage>& language) {
    if (!language) return 6;
    const QString& code = language->languageCode;
    const QString country = language->countryCode.value_or(QString());
    if (code == QLatin1String("en") && country == QLatin1String("US")) return 1;
    if (code == QLatin1String("es") && country == QLatin1String("ES")) return 2;
    if (code == QLatin1String("ko")) return 3;
    if (code == QLatin1String("ja")) return 4;
    if (code == QLatin1String("de")) return 5;
    return 6;
}

// Depends on 6 being the rank for the rest; ranking one more language means moving both numbers.
bool isPopular(const std::optional<LearningLanguage>& language) { return popularLanguageRank(language) <= 5; }

QString withoutRegion(const QString& text) {
    // One bracket group at the end, ASCII "(...)" or full-width "（...）", with no bracket
    // of either kind inside, and the white space on both sides of it.
    static const QRegularExpression group(QStringLiteral("\\s*[(\\x{FF08}][^()\\x{FF08}\\x{FF09}]*[)\\x{FF09}]\\s*$"));
    QString out = text;
    const auto m = group.match(text);
    if (!m.hasMatch()) return text;
    // In "English (US)" the match starts at index 7, the space before the bracket, which leaves
    // "English". The pattern is tied to the end of the text, so of two bracket groups in a row
    // only the last is cut.
    out.truncate(m.capturedStart());
    return out.isEmpty() ? text : out;
}

}  // namespace OnboardingLanguageTexts

}  // namespace tavirol
