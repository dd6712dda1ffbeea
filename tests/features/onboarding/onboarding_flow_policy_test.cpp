// The onboarding's pure rules: the step table and the active order, the progress bar, the
// answer texts, the language texts, the content motion's curves and the mascot's words.
#include "features/onboarding/onboarding_answers.h"
#include "features/onboarding/onboarding_pick_terms_preload.h"
#include "features/onboarding/onboarding_slide_motion.h"
#include "features/onboarding/onboarding_step_table.h"

#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

using S = OnboardingStep;

// The order has 26 steps at indexes 0 to 25. The positions fixed here matter to the lookups by
// index and to the progress bar, so moving a step means changing these numbers too.
TEST(OnboardingFlowPolicyTest, ActiveOrderDiffersFromDeclarationOrder) {
    const OnboardingFlowPolicy policy;
    ASSERT_EQ(policy.steps().size(), 26u);
    EXPECT_EQ(policy.stepAt(0), S::learningLanguage);
    EXPECT_EQ(policy.stepAt(16), S::mascotMotivation);
    EXPECT_EQ(policy.stepAt(17), S::pickTerms);
    EXPECT_EQ(policy.stepAt(21), S::appStoreReviewRequestAfterLesson);
    EXPECT_EQ(policy.stepAt(22), S::signUpIntro);
    EXPECT_EQ(policy.stepAt(25), S::finalRedirection);
    // An index just past the end and a negative one both give no step, so callers can step off
    // either end without a check of their own.
    EXPECT_EQ(policy.stepAt(26), std::nullopt);
    EXPECT_EQ(policy.stepAt(-1), std::nullopt);
    // Steps that are declared but not part of the order have index -1.
    EXPECT_EQ(policy.indexOf(S::placementTest), -1);
    EXPECT_EQ(policy.indexOf(S::appStoreReviewRequest), -1);
    EXPECT_FALSE(OnboardingSteps::isActive(S::placementTest));
    // The second argument is the distance in the active order: one step after mascotMotivation at
    // 16 is pickTerms at 17. From the last step at 25 one more would be 26, which gives nothing.
    EXPECT_EQ(policy.nextAfter(S::mascotMotivation, 1), S::pickTerms);
    EXPECT_EQ(policy.nextAfter(S::preparingPlacementTest, 2), S::streakInfo);
    EXPECT_EQ(policy.nextAfter(S::finalRedirection, 1), std::nullopt);
    // Of the given steps, the one furthest along the active order is returned. A set holding only
    // inactive steps has no such place and gives nothing.
    EXPECT_EQ(policy.lastStepIn(OnboardingFlowPolicy::unavailablePickTermsSkipSteps()), S::appStoreReviewRequestAfterLesson);
    EXPECT_EQ(policy.lastStepIn({S::placementTest}), std::nullopt);
    // Each step of the order once.
    std::set<S> seen(policy.steps().begin(), policy.steps().end());
    // A set drops duplicates, so a size of 26 shows that no step is listed twice.
    EXPECT_EQ(seen.size(), 26u);
}

TEST(OnboardingFlowPolicyTest, RoutesLabelsAndSounds) {
    // This route belongs to the review step after the lesson; the step whose name resembles it
    // more, appStoreReviewRequest, is not active. Route names therefore cannot be derived from
    // step names.
    EXPECT_EQ(OnboardingSteps::fromRouteName(QStringLiteral("onboardingAppStoreReviewRequest")), S::appStoreReviewRequestAfterLesson);
    EXPECT_EQ(OnboardingSteps::fromRouteName(QStringLiteral("signUpIntroScreen")), S::signUpIntro);
    EXPECT_EQ(OnboardingSteps::fromRouteName(QStringLiteral("signUp")), S::signUpManual);
    EXPECT_EQ(OnboardingSteps::fromRouteName(QStringLiteral("flashcardsLearning")), S::learningSession);
    // The route of an inactive step is treated like an unknown or empty one, so such a route
    // cannot bring a step back that the order leaves out.
    EXPECT_EQ(OnboardingSteps::fromRouteName(QStringLiteral("onboardingPlacementTest")), std::nullopt) << "not active";
    EXPECT_EQ(OnboardingSteps::fromRouteName(QStringLiteral("home")), std::nullopt);
    EXPECT_EQ(OnboardingSteps::fromRouteName(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(RouteNames::name(OnboardingSteps::routeName(S::learningTime)), QStringLiteral("onboardingLearningTime"));
    // The path says notifications while the name says learning time. The two are looked up
    // separately, and neither may be built from the other.
    EXPECT_EQ(RouteNames::path(OnboardingSteps::routeName(S::learningTime)), QStringLiteral("/onboarding/notifications"));
    EXPECT_EQ(OnboardingSteps::textForm(S::ageQuestion), QStringLiteral("8: age: question"));
    // The number in the text form is not the place in the active order: pickTerms is 22 here but
    // has index 17 above.
    EXPECT_EQ(OnboardingSteps::textForm(S::pickTerms), QStringLiteral("22: pick terms: question"));
    // One step for each of the four results: reward, success, silence and the plain next sound.
    EXPECT_EQ(OnboardingSteps::arrivalSound(S::universeMapIntro), OnboardingArrivalSound::reward);
    EXPECT_EQ(OnboardingSteps::arrivalSound(S::signUpSuccess), OnboardingArrivalSound::success);
    EXPECT_EQ(OnboardingSteps::arrivalSound(S::learningResult), OnboardingArrivalSound::none);
    EXPECT_EQ(OnboardingSteps::arrivalSound(S::goalsQuestion), OnboardingArrivalSound::next);
    EXPECT_EQ(toText(OnboardingAnalyticsSkipReason::unsafeLearningRestore), QStringLiteral("unsafe_learning_restore"));
}

// The bar's value is the step's index in the active order, held at the maximum of 17. The review
// step at index 21 and the sign-up intro at 22 therefore both show 17 of 17. A route that is no
// step shows 0, the same as the first step.
TEST(OnboardingFlowPolicyTest, ProgressCountsTheFixedOrder) {
    struct Case {
        const char* route;
        int value;
    };
    const Case cases[] = {
        {"onboardingLearningLanguage", 0}, {"onboardingAgeQuestion", 8},        {"onboardingMascotMotivation", 16},
        {"onboardingPickTerms", 17},       {"onboardingAppStoreReviewRequest", 17}, {"signUpIntroScreen", 17},
        {"home", 0},                       {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OnboardingSteps::getProgressBarValues(QString::fromUtf8(c.route)), std::make_pair(c.value, 17)) << c.route;
    }
}

TEST(OnboardingAnswerTextsTest, ProficiencyTitlesAreShiftedAndLevelsSelectTerms) {
    using P = OnboardingProficiency;
    // The titles run one level ahead at the start: a0 shows the text of a1, and a1 shows that of
    // a2. As a2 keeps its own, a1 and a2 share a title, and they share their collection levels
    // below as well.
    EXPECT_EQ(OnboardingAnswerTexts::title(P::a0), QStringLiteral("onboarding.proficiency.a1.title"));
    EXPECT_EQ(OnboardingAnswerTexts::title(P::a1), QStringLiteral("onboarding.proficiency.a2.title"));
    EXPECT_EQ(OnboardingAnswerTexts::title(P::a2), QStringLiteral("onboarding.proficiency.a2.title"));
    EXPECT_EQ(OnboardingAnswerTexts::title(P::b2Plus), QStringLiteral("onboarding.proficiency.b2plus.title"));
    // The levels are not shifted like the titles: a0 selects A0 alone, though its title key is
    // a1's. b2Plus reaches over two levels, B2 and C1.
    EXPECT_EQ(OnboardingAnswerTexts::collectionLevels(P::a0), (std::vector<QString>{"A0"}));
    EXPECT_EQ(OnboardingAnswerTexts::collectionLevels(P::a1), (std::vector<QString>{"A1", "A2"}));
    EXPECT_EQ(OnboardingAnswerTexts::collectionLevels(P::a2), (std::vector<QString>{"A1", "A2"}));
    EXPECT_EQ(OnboardingAnswerTexts::collectionLevels(P::b1), (std::vector<QString>{"B1"}));
    EXPECT_EQ(OnboardingAnswerTexts::collectionLevels(P::b2Plus), (std::vector<QString>{"B2", "C1"}));
    EXPECT_EQ(OnboardingAnswerTexts::icon(P::b1), QStringLiteral("forum"));
    EXPECT_EQ(OnboardingAnswerTexts::label(OnboardingInterest::foodAndDrink), QStringLiteral("onboarding.interest.foodAndDrink"));
    // The text keys for this range and for the ten minutes below start with the digits, unlike the
    // enum names, so a key cannot be made from the enum's name.
    EXPECT_EQ(OnboardingAnswerTexts::label(AgeRange::from65OrOlder), QStringLiteral("onboarding.age.65OrOlder"));
    EXPECT_EQ(OnboardingAnswerTexts::subtitle(LearningTime::tenMinsDaily), QStringLiteral("onboarding.learningTime.10MinsDailySubtitle"));
}

TEST(OnboardingAnswerTextsTest, GoalTextsNameTheLanguageWhereTheyAsk) {
    LearningLanguage german;
    german.languageCode = QStringLiteral("de");
    german.name = QStringLiteral("German");
    const auto watch = OnboardingAnswerTexts::description(OnboardingGoal::watchMovies, german);
    // The language's name travels as an argument beside the key, so the translated sentence
    // decides where it stands.
    EXPECT_EQ(watch, (OnboardingText{QStringLiteral("onboarding.goals.motivation.watch_movies"), {QStringLiteral("German")}}));
    // This goal's text does not mention the language, so no argument is passed even though one is
    // given.
    EXPECT_TRUE(OnboardingAnswerTexts::description(OnboardingGoal::chatWithSpeakers, german).args.isEmpty());
    // Without a language the argument is still there but empty, so the number of arguments stays
    // the same for the text that expects one.
    EXPECT_EQ(OnboardingAnswerTexts::label(OnboardingGoal::aceMyTest).args, QStringList{QString()}) << "no language: an empty argument";
    // A pair of stars becomes bold, and an ampersand in the text is escaped because the result is
    // read as markup. A single star without a partner stays as it is.
    EXPECT_EQ(OnboardingAnswerTexts::richDescription(QStringLiteral("Read *whole* books & *more*")),
              QStringLiteral("Read <b>whole</b> books &amp; <b>more</b>"));
    EXPECT_EQ(OnboardingAnswerTexts::richDescription(QStringLiteral("one * star")), QStringLiteral("one * star"));
}

TEST(OnboardingLanguageTextsTest, PopularLanguagesAndRegionlessNames) {
    // Builds a language from a code and an optional country. It returns an optional, since the
    // rank and popularity checks also accept no language at all.
    auto language = [](const char* code, std::optional<QString> country) {
        LearningLanguage l;
        l.languageCode = QString::fromUtf8(code);
        l.countryCode = std::move(country);
        return std::optional<LearningLanguage>(l);
    };
    // English and Spanish are popular in one region and not in the others tried below, US but not
    // GB and ES but not MX. German still gets its rank with the country AT, and Korean with no
    // country.
    EXPECT_EQ(OnboardingLanguageTexts::popularLanguageRank(language("en", QStringLiteral("US"))), 1);
    EXPECT_EQ(OnboardingLanguageTexts::popularLanguageRank(language("es", QStringLiteral("ES"))), 2);
    EXPECT_EQ(OnboardingLanguageTexts::popularLanguageRank(language("ko", std::nullopt)), 3);
    EXPECT_EQ(OnboardingLanguageTexts::popularLanguageRank(language("de", QStringLiteral("AT"))), 5);
    EXPECT_FALSE(OnboardingLanguageTexts::isPopular(language("en", QStringLiteral("GB"))));
    EXPECT_FALSE(OnboardingLanguageTexts::isPopular(language("es", QStringLiteral("MX"))));
    EXPECT_FALSE(OnboardingLanguageTexts::isPopular(std::nullopt));

    // A region in brackets at the end is cut together with the space before it, and full-width
    // brackets count too. A name that is nothing but brackets stays, since cutting it would leave
    // an empty text, and nested brackets are left alone.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Português (Brasil)"), QStringLiteral("Português")},
        {QStringLiteral("Chinese (Traditional)"), QStringLiteral("Chinese")},
        {QStringLiteral("中文（繁體）"), QStringLiteral("中文")},
        {QStringLiteral("(Latin)"), QStringLiteral("(Latin)")},
        {QStringLiteral("A (b (c))"), QStringLiteral("A (b (c))")},
        {QStringLiteral("Greek"), QStringLiteral("Greek")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(OnboardingLanguageTexts::withoutRegion(in), out) << in.toStdString();
}

TEST(OnboardingSlideMotionTest, Curves) {
    using namespace OnboardingSlideMotion;
    EXPECT_DOUBLE_EQ(incomingShift(0), 0.15);
    EXPECT_DOUBLE_EQ(incomingShift(0.3), 0.15) << "stays out for the first 30 %";
    EXPECT_DOUBLE_EQ(incomingShift(1), 0.0);
    // At 0.65 half of the time after the first 0.3 has passed: 0.35 of 0.7. A cubic ease-out then
    // has 0.5 cubed, or 0.125, of the way left, so the shift is 0.15 * 0.125 = 0.01875.
    EXPECT_NEAR(incomingShift(0.65), 0.15 * 0.125, 1e-12);
    EXPECT_DOUBLE_EQ(outgoingShift(0.4), -0.4);
    EXPECT_DOUBLE_EQ(outgoingShift(2), -1.0) << "clamped";
    // The opacity falls evenly to zero at 0.45, so 0.225 is exactly half. Leaving content is thus
    // invisible before its shift is complete.
    EXPECT_DOUBLE_EQ(outgoingOpacity(0.225), 0.5);
    EXPECT_DOUBLE_EQ(outgoingOpacity(0.45), 0.0);
    // The first number is the page's own arrival and the second is how far another page has
    // covered it. The flags stand for motion, back gesture and right to left.
    EXPECT_DOUBLE_EQ(contentOffset(0, 0, true, false, false), 0.15);
    EXPECT_DOUBLE_EQ(contentOffset(0, 0, true, false, true), -0.15) << "right to left: from the left";
    // The page has fully arrived, so only the outgoing shift of -0.5 remains, and right to left
    // turns its sign.
    EXPECT_DOUBLE_EQ(contentOffset(1, 0.5, true, false, true), 0.5) << "covered content leaves to the right";
    EXPECT_DOUBLE_EQ(contentOffset(0, 0.5, false, false, false), 0.0) << "reduced motion";
    EXPECT_DOUBLE_EQ(contentOffset(0, 0.5, true, true, false), 0.0) << "back gesture";
    // Progress 0.5 is past the point where the content has faded out, so the opacity is 0 in the
    // second case. The last flag alone keeps the content fully visible.
    EXPECT_DOUBLE_EQ(contentOpacity(0.5, true, true), 1.0);
    EXPECT_DOUBLE_EQ(contentOpacity(0.5, true, false), 0.0);
}

TEST(FetchedWordsTest, PicksTheMainWordAndFewShortOthers) {
    const QString fallback = QStringLiteral("Deutsch");
    // Words are trimmed before they are compared, so " Hund " and "Hund" count once. The long word
    // of 20 characters is dropped, and the single letter may only stand among the others.
    EXPECT_EQ(FetchedWords::pick({QStringLiteral(" Hund "), QStringLiteral("Hund"), QStringLiteral("a"),
                                  QStringLiteral("Schmetterlingsflügel"), QStringLiteral("Katze")},
                                 fallback),
              (FetchedWords{QStringLiteral("Hund"), {QStringLiteral("a"), QStringLiteral("Katze")}}));
    // A single letter becomes the main word only when nothing longer fits; the long word is not
    // taken even then.
    EXPECT_EQ(FetchedWords::pick({QStringLiteral("a"), QStringLiteral("Schmetterlingsflügel")}, fallback),
              (FetchedWords{QStringLiteral("a"), {}}));
    // An empty list and a list of blanks both end in the fallback, so there is a main word to show
    // in either case.
    EXPECT_EQ(FetchedWords::pick({}, fallback), (FetchedWords{fallback, {}}));
    EXPECT_EQ(FetchedWords::pick({QStringLiteral("  ")}, fallback), (FetchedWords{fallback, {}}));
    // At most four others; lengths in user-perceived characters (a flag is one, é in two code
    // points is one).
    const QString flagWord = QStringLiteral("🇩🇪🇩🇪");
    const QString decomposed = QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301");
    // Two flags take eight UTF-16 units but count as 2, and the twelve accented letters take 24
    // units but count as 12. Measured by the string's size, the second would look too long to be
    // kept.
    EXPECT_EQ(graphemeCount(flagWord), 2);
    EXPECT_EQ(graphemeCount(decomposed), 12);
    const auto picked = FetchedWords::pick({QStringLiteral("x"), flagWord, QStringLiteral("b"), decomposed, QStringLiteral("c"),
                                            QStringLiteral("d"), QStringLiteral("e")},
                                           fallback);
    // The first word is a single letter, so the next one, two flags long, becomes the main word.
    // The "x" it passed over is not lost but leads the others.
    EXPECT_EQ(picked.mainWord, flagWord);
    // The others keep the order in which they came. After x, b, the accented word and c the four
    // places are full, so d and e are left out.
    EXPECT_EQ(picked.otherWords, (QStringList{QStringLiteral("x"), QStringLiteral("b"), decomposed, QStringLiteral("c")}));
}

}  // namespace
}  // namespace tavirol::test
