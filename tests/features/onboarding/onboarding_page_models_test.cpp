// The onboarding pages' view models: options and continue of the question pages, the rank
// table, the preparing page's count, message and chips, the dictionary branch and its skip.
#include "onboarding_page_support.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace tavirol::test {
namespace {

// Keeps the page's own order, so a position in this list is the index that tap() expects. The
// goals test looks its options up this way.
QStringList optionNamesOf(const std::vector<OnboardingOption>& options) {
    QStringList out;
    for (const auto& o : options) out << o.name;
    return out;
}
QStringList chosenOptionsOf(const std::vector<OnboardingOption>& options) {
    QStringList out;
    for (const auto& o : options)
        if (o.selected) out << o.name;
    return out;
}

class OnboardingQuestionModelTest : public OnboardingPageTest {};

TEST_F(OnboardingQuestionModelTest, OptionsAndContinueOfEachPage) {
    // Rows hold factories instead of models, so that each model is built inside the loop after the
    // state has been reset. The base-class pointer lets five different model types share one
    // table.
    struct Case {
        const char* page;
        std::function<std::unique_ptr<OnboardingQuestionModel>()> make;
        int count;
        QString first, last;
        bool multiple;
    };
    const Case cases[] = {
        {"proficiency", [] { return std::make_unique<OnboardingProficiencyQuestionModel>(); }, 4, "a0", "b2Plus", false},
        {"goals", [] { return std::make_unique<OnboardingGoalsQuestionModel>(); }, 8, "masterTheBasics", "speakMoreFluently", true},
        {"interests", [] { return std::make_unique<OnboardingInterestsQuestionModel>(); }, 27, "sports", "romance", true},
        {"age", [] { return std::make_unique<OnboardingAgeQuestionModel>(); }, 7, "under18", "from65OrOlder", false},
        {"learning time", [] { return std::make_unique<OnboardingLearningTimeModel>(); }, 3, "fiveMinsDaily", "fifteenMinsOrMore", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The view model and the call record outlive a row. Without both resets an answer or a
        // recorded "select" from the page before could spoil the checks for the next one.
        vm().resetState();
        pages->calls.clear();
        auto model = c.make();
        const auto options = model->options();
        ASSERT_EQ(static_cast<int>(options.size()), c.count);
        EXPECT_EQ(options.front().name, c.first);
        EXPECT_EQ(options.back().name, c.last);
        EXPECT_FALSE(model->showContinue()) << "hidden until answered";
        model->tap(1);
        EXPECT_TRUE(model->showContinue());
        // options is a copy taken before the tap and serves for names only; the selection has to
        // be read from a fresh options() call.
        EXPECT_EQ(chosenOptionsOf(model->options()), QStringList{options[1].name});
        model->tap(1);
        // Several-choice pages clear an answer tapped twice; single-choice pages keep it.
        EXPECT_EQ(model->showContinue(), !c.multiple);
        EXPECT_EQ(pages->calls, (QStringList{"select", "select"})) << "each tap gives the selection feedback first";
        // 99 lies beyond the longest list, the 27 interests. The call count staying at 2 shows
        // that a refused tap gives no feedback either.
        model->tap(99);  // out of range: nothing
        EXPECT_EQ(pages->calls.size(), 2);
    }
    EXPECT_FALSE(optionNamesOf(OnboardingProficiencyQuestionModel().options()).contains("a2")) << "a2 is never offered";
}

TEST_F(OnboardingQuestionModelTest, GoalsKeepTheOrderChosenAndNameTheLanguage) {
    OnboardingGoalsQuestionModel goals;
    const QStringList names = optionNamesOf(goals.options());
    // Tapped against page order: masterTheBasics is the page's first option but is chosen second,
    // so a list sorted by page position would fail the next check.
    goals.tap(static_cast<int>(names.indexOf("aceMyTest")));
    goals.tap(static_cast<int>(names.indexOf("masterTheBasics")));
    EXPECT_EQ(vm().state().goals, (std::vector<OnboardingGoal>{OnboardingGoal::aceMyTest, OnboardingGoal::masterTheBasics}));
    EXPECT_EQ(goals.peekTrigger(), "2");
    EXPECT_EQ(services->stored.onboardingData->goalStrings, (std::vector<QString>{"aceMyTest", "masterTheBasics"}));

    vm().setOriginLanguage(pageLanguage("es", QStringLiteral("ES"), "Spanish"));
    // Read again after the language is set, because labelArgs takes its name from the view model's
    // state.
    const auto options = goals.options();
    const auto& chat = options[static_cast<std::size_t>(names.indexOf("chatWithSpeakers"))];
    EXPECT_EQ(chat.labelKey, "onboarding.goals.chat_with_speakers");
    EXPECT_EQ(chat.labelArgs, QStringList{"Spanish"});
}

TEST_F(OnboardingQuestionModelTest, ProficiencyTitleNamesTheLanguageWithoutRegionOrTheDefault) {
    OnboardingProficiencyQuestionModel proficiency;
    EXPECT_EQ(proficiency.title(), "How well do you know this language?");
    // The bracketed region is dropped for the title: "Spanish (Spain)" becomes "Spanish". Before
    // this call no language is set and the title falls back to its general wording.
    vm().setOriginLanguage(pageLanguage("es", QStringLiteral("ES"), "Spanish (Spain)"));
    EXPECT_EQ(proficiency.title(), "How well do you know Spanish?");
    EXPECT_EQ(proficiency.peekTrigger(), "");
    // Index 2 is the third of four levels. As a2 is left out, it lands on b1.
    proficiency.tap(2);
    EXPECT_EQ(vm().state().proficiency, OnboardingProficiency::b1);
    EXPECT_EQ(proficiency.peekTrigger(), "b1");
}

TEST_F(OnboardingQuestionModelTest, LearningTimeNamesThePlantsTime) {
    OnboardingLearningTimeModel time;
    EXPECT_EQ(time.learningTime(), "");
    const auto options = time.options();
    EXPECT_EQ(options[0].subtitleKey, "onboarding.learningTime.5MinsDailySubtitle");
    EXPECT_EQ((QStringList{options[0].icon, options[1].icon, options[2].icon}), (QStringList{"leaf", "grass", "tree"}));
    time.tap(2);
    EXPECT_EQ(time.learningTime(), "fifteenMinsOrMore");
}

TEST(OnboardingLanguageMotivationModelTest, RankPicksTheSubtitleAndTheMedal) {
    struct Case {
        const char* code;
        // Without a country a language can still have a rank, as ja does with 4.
        std::optional<QString> country;
        int rank;
    };
    // The country counts: en with US is rank 1, while en with GB falls to 6, the rank it shares
    // with fr.
    const Case cases[] = {{"en", QStringLiteral("US"), 1}, {"es", QStringLiteral("ES"), 2}, {"ko", QStringLiteral("KR"), 3},
                          {"ja", std::nullopt, 4},         {"de", QStringLiteral("DE"), 5}, {"en", QStringLiteral("GB"), 6},
                          {"fr", QStringLiteral("FR"), 6}};
    for (const Case& c : cases) {
        const int rank = OnboardingLanguageTexts::popularLanguageRank(pageLanguage(c.code, c.country, c.code));
        EXPECT_EQ(rank, c.rank) << c.code;
        // The expected key is built from the table's rank, so rank 3 must give subtitleRank3.
        EXPECT_EQ(OnboardingLanguageMotivationModel::subtitleKeyFor(rank),
                  QStringLiteral("onboarding.language_motivation.subtitleRank%1").arg(c.rank));
    }
}

// A suite cannot mix TEST and TEST_F in GoogleTest, so the fixture-based motivation test needs a
// suite name of its own.
class OnboardingLanguageMotivationScreenModelTest : public OnboardingPageTest {};

TEST_F(OnboardingLanguageMotivationScreenModelTest, SubtitleEmphasisesTheLanguage) {
    OnboardingLanguageMotivationModel model;
    vm().setOriginLanguage(pageLanguage("ko", QStringLiteral("KR"), "Korean"));
    EXPECT_EQ(model.rank(), 3);
    EXPECT_EQ(model.medalText(), "#3");
    EXPECT_EQ(model.subtitle(), "<b>Korean</b> is the third most popular language to learn with Tavirol");
}

TEST(OnboardingPreparingModelTest, CountIsCappedUntilReady) {
    struct Case {
        double progress;
        bool ready;
        double effective;
    };
    // Until ready the value stops at 0.85: 0.9 becomes 0.85, while 0.5 lies under the cap and
    // passes unchanged. Once ready, 0.9 stays 0.9.
    const Case cases[] = {{0.5, false, 0.5}, {0.9, false, 0.85}, {1.0, false, 0.85}, {0.9, true, 0.9}, {1.0, true, 1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(OnboardingPreparingModel::effectiveProgressOf(c.progress, c.ready), c.effective)
            << c.progress << " ready " << c.ready;
}

TEST(OnboardingPreparingModelTest, TopMessageTable) {
    struct Case {
        double effective;
        bool ready;
        bool placementActive;
        const char* key;
    };
    // The thresholds apply to the rounded percentage: 0.324 is 32 and still status1, 0.33 is 33
    // and moves on; 65 is the last of the second message. status4 needs ready as well, since 1.0
    // without it stays on status3. placementActive picks between status2 and status2Alternative.
    const Case cases[] = {
        {0.0, false, false, "status1"},        {0.324, false, true, "status1"},     // rounds to 32
        {0.33, false, false, "status2Alternative"}, {0.65, false, true, "status2"},
        {0.66, false, false, "status3"},       {0.85, false, false, "status3"},
        {1.0, false, false, "status3"},        {0.999, true, false, "status4"},     // rounds to 100
        {1.0, true, true, "status4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnboardingPreparingModel::topMessageKey(c.effective, c.ready, c.placementActive),
                  QStringLiteral("onboarding.preparation.") + QString::fromLatin1(c.key))
            << c.effective;
}

TEST(OnboardingPreparingModelTest, ChipsShowAtTheirThresholds) {
    struct Case {
        double effective;
        int chips;
        int shown;
    };
    // With four chips the first shows at 0.2 but not at 0.19. Three show at 0.7 and still at 0.85,
    // where an unready page is held; 0.95 gives all four. The chip count limits the result, so 1.0
    // gives 1 for a single chip and 0 for none.
    const Case cases[] = {{0.19, 4, 0}, {0.2, 4, 1}, {0.45, 4, 2}, {0.7, 4, 3}, {0.85, 4, 3}, {0.95, 4, 4}, {1.0, 1, 1}, {1.0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OnboardingPreparingModel::visibleChipsAt(c.effective, c.chips), c.shown) << c.effective;
}

class OnboardingPreparingScreenModelTest : public OnboardingPageTest {};

TEST_F(OnboardingPreparingScreenModelTest, ChipsAreTheAnswersInOrderAtMostFour) {
    OnboardingViewModelState state;
    EXPECT_TRUE(OnboardingPreparingModel::answersFor(state, "en-US").isEmpty());
    state.originLanguage = pageLanguage("es", QStringLiteral("ES"), "Spanish (Spain)");
    EXPECT_EQ(OnboardingPreparingModel::answersFor(state, "en-US"), QStringList{"Spanish"});
    state.proficiency = OnboardingProficiency::a0;
    state.goals = {OnboardingGoal::aceMyTest};
    state.interests = {OnboardingInterest::music, OnboardingInterest::travel};
    EXPECT_EQ(OnboardingPreparingModel::answersFor(state, "en-US"),
              (QStringList{"Spanish", "I am a beginner", "1 goal", "2 interests"}));
}

TEST_F(OnboardingPreparingScreenModelTest, DictionaryBranchReadiesTheCountAndSoundsOnlyWhenFirst) {
    ASSERT_FALSE(OnboardingSteps::isActive(OnboardingStep::placementTest)) << "the shipped order prepares the dictionaries";
    OnboardingPreparingModel model;
    EXPECT_FALSE(model.placementBranch());
    // Set before start(), so nothing is ready yet and 0.9 is held at 85 %.
    model.setProgress(0.9);
    EXPECT_DOUBLE_EQ(model.effectiveProgress(), 0.85);
    EXPECT_EQ(model.percent(), 85);
    model.start();
    ASSERT_TRUE(::tavirol::test::waitUntil([&] { return model.ready(); }));
    EXPECT_FALSE(model.skipNext());
    ASSERT_EQ(dictionaries->ensured.size(), 1u);
    // No languages are chosen in the view model here; the two locales match the recorder's default
    // pair.
    EXPECT_EQ(dictionaries->ensured[0], (std::vector<LocaleCode>{LocaleCode("es", "ES"), LocaleCode("en", "US")}));
    EXPECT_DOUBLE_EQ(model.effectiveProgress(), 0.9) << "ready releases the cap";
    // Ready is not enough: the count stands at 90 %, and the button waits for 100 %.
    EXPECT_FALSE(model.continueEnabled());
    model.setProgress(1.0);
    model.progressCompleted();
    EXPECT_TRUE(model.continueEnabled());
    EXPECT_EQ(model.topMessage(), "Your course is ready!");
    EXPECT_EQ(pages->calls, QStringList{"positive"});
    model.continueTapped();
    EXPECT_EQ(pages->calls, (QStringList{"positive", "light", "next 0"}));
    // Puts the record back to a single "positive", so that a second sound from the next model
    // would show as an extra entry.
    pages->calls = QStringList{"positive"};

    // Work done after the count: it jumps from 85 % to 100 % without the sound.
    OnboardingPreparingModel late;
    // The count is finished before start() is called. progressCompleted() finds nothing ready, so
    // it plays no sound and the percentage stays at the cap.
    late.setProgress(1.0);
    late.progressCompleted();
    EXPECT_EQ(late.percent(), 85);
    late.start();
    ASSERT_TRUE(::tavirol::test::waitUntil([&] { return late.ready(); }));
    EXPECT_EQ(late.percent(), 100);
    EXPECT_EQ(pages->calls, QStringList{"positive"});
}

TEST_F(OnboardingPreparingScreenModelTest, UnhealthyOrFailedDictionariesSkipTheWordMapPage) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed" : "unhealthy");
        dictionaries->healthy = false;
        // When fail is set the dictionary call throws. The model must turn that into ready with a
        // skip; otherwise the wait below would time out and the page would never go on.
        dictionaries->fail = fail;
        pages->calls.clear();
        OnboardingPreparingModel model;
        model.start();
        ASSERT_TRUE(::tavirol::test::waitUntil([&] { return model.ready(); }));
        EXPECT_TRUE(model.skipNext());
        model.continueTapped();
        EXPECT_TRUE(pages->calls.isEmpty()) << "continue waits for 100 %";
        model.setProgress(1.0);
        model.continueTapped();
        // One step skipped: the word-map introduction is passed over.
        EXPECT_EQ(pages->calls, (QStringList{"light", "next 1"}));
    }
}

}  // namespace
}  // namespace tavirol::test
