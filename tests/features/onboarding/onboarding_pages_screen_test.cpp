// The onboarding pages in the root view, offscreen with the English table: the question
// pages keep their answers, the translation page offers the interface language once and
// renames the chosen languages, the placement test ends once after five answers, and a
// picture of every page and of the eight scenes (with a still clock).
#include "features/onboarding/illustrations/onboarding_art.h"
#include "features/placement_test/placement_test_notifier.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "services/tester/tester_device.h"
#include "onboarding_page_support.h"
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/languages_service/languages_service.h"
#include "support/fake_reduced_motion.h"
#include "support/screen_harness.h"

#include <QQuickItem>
#include <algorithm>
#include <QTest>

namespace tavirol::test {
namespace {

// Counts the sheets it opens; the real sheet shows.
class CountingOfferSheet final : public UiLanguageOfferSheet {
public:
    int opened = 0;
    // The count goes up before the real sheet is asked, so a sheet still waiting for its answer is
    // already counted. The answer itself is the real sheet's.
    QCoro::Task<bool> open(ViewContext view, UiLanguage current, UiLanguage proposed) override {
        ++opened;
        auto asking = UiLanguageOfferSheet::open(view, std::move(current), std::move(proposed));
        co_return co_await asking;
    }
};

// Words w0 … w19 of a German-English pair.
class TwentyWords final : public PlacementWordsCatalogue {
public:
    QCoro::Task<void> ensureWordsForLocales(std::vector<LocaleCode>) override { co_return; }
    // Builds the same list on every call: entry 3 has the id w3, "palabra 3" under es and "word 3"
    // under en. The texts differ for each word, which lets the placement test tell from the top
    // text that a card has left.
    std::vector<PlacementDictionaryWord> loadedWords() const override {
        std::vector<PlacementDictionaryWord> out;
        for (int i = 0; i < 20; ++i) {
            const QString n = QString::number(i);
            out.push_back({"w" + n, {{"es", "palabra " + n}, {"en", "word " + n}}, {}});
        }
        return out;
    }
};

// A catalogue of three categories (the last without collections of its own is never made).
class ThreeRowCatalogue final : public DictionaryCollectionsApi {
public:
    // The base is given null because getCatalog below answers from memory and needs nothing from
    // it.
    ThreeRowCatalogue() : DictionaryCollectionsApi(nullptr) {}
    QStringList requests;
    QCoro::Task<CollectionCatalogResponse> getCatalog(QString languageCode, std::optional<QString> tag) override {
        // Noted as language, bar, tag, with a dash for no tag: "en|-" is English without a tag.
        requests << languageCode + QLatin1Char('|') + tag.value_or(QStringLiteral("-"));
        CollectionCatalogResponse answer;
        const char* categories[][2] = {{"food", "Food"}, {"travel", "Travel"}, {"work", "Work"}};
        for (int i = 0; i < 10; ++i) {
            BackendCollectionSummaryDto s;
            s.id = i + 1;
            s.title = QStringLiteral("collection %1").arg(i + 1);
            // The first collection gets a negative count to test its display; the others get 20 to
            // 180, so the fourth has 60.
            s.totalItems = i == 0 ? -3 : 20 * i;
            // i % 3 deals the ten collections out in turn: food gets four, travel and work three
            // each. Neighbours never share a category, so the three rows appear only if the
            // collections are grouped.
            s.category = BackendCollectionCategoryDto{categories[i % 3][0], categories[i % 3][1], std::nullopt};
            answer.collections.push_back(s);
        }
        co_return answer;
    }
};

class OnboardingPagesScreenTest : public OnboardingPageTest {
protected:
    void SetUp() override {
        OnboardingPageTest::SetUp();
        // Page texts come from the same i18n service that changes the locale, which the
        // translation test needs when it switches to German.
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        // Motion is reduced by default here. A test about autoplay or hops overrides this pod
        // again before it loads its page.
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(true));
        // The argument is the interface language, so each language has a catalogue of its own.
        // That is what makes a change of interface language give the chosen languages new names.
        learningLanguagesPod.overrideWith([](QString ui) -> QCoro::Task<std::vector<LearningLanguage>> {
            // The endpoint names the languages in the interface language.
            const bool de = ui.startsWith(QStringLiteral("de"));
            co_return LanguagesService::buildFromPublicLanguages(
                {{"en-US", de ? "Englisch (USA)" : "English (US)", "English", false, std::nullopt, {"g"}},
                 {"es-ES", de ? "Spanisch (Spanien)" : "Spanish (Spain)", "Español", false, std::nullopt, {"g"}},
                 {"de-DE", de ? "Deutsch" : "German", "Deutsch", false, std::nullopt, {"g"}},
                 {"ko-KR", de ? "Koreanisch" : "Korean", "한국어", false, std::nullopt, {"g"}},
                 {"pt-PT", de ? "Portugiesisch (Portugal)" : "Portuguese (Portugal)", "Português", false, std::nullopt, {"g"}},
                 {"pt-BR", de ? "Portugiesisch (Brasilien)" : "Portuguese (Brazil)", "Português", false, std::nullopt, {"g"}}},
                ui);
        });
    }
    // The root view with the step's page on top of the welcome page.
    bool open(ScreenHarness& h, OnboardingStep step) {
        // Gives false instead of asserting, so the caller can stop its own test and print
        // lastErrors().
        if (!h.loadRootView()) return false;
        showStep(step);
        // The wait goes by object name: preparingPlacementTest gives
        // page_onboardingPreparingPlacementTest. Animations are waited out after that, so that
        // clicks and pictures meet the final layout.
        const QString page = QStringLiteral("page_") + RouteNames::name(OnboardingSteps::routeName(step));
        if (!h.waitFor([&] { return h.find(page) != nullptr; })) return false;
        h.waitForAnimations();
        return true;
    }
    // Chooses the same pair, es-ES to en-US, that the recording page services report by default.
    void answered() {
        vm().setOriginLanguage(pageLanguage("es", QStringLiteral("ES"), "Spanish (Spain)"));
        vm().setTranslationLanguage(pageLanguage("en", QStringLiteral("US"), "English (US)"));
    }
};

TEST_F(OnboardingPagesScreenTest, LearningLanguagePageChoosesTheLanguage) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::learningLanguage)) << h.lastErrors().toStdString();
    // The rows come from a catalogue loaded by a coroutine, so they may be missing when the page
    // itself is already there.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageRow_es-ES")) != nullptr; }));
    EXPECT_EQ(h.find(QStringLiteral("onboardingSubmitArea")), nullptr) << "no continue before a choice";
    ASSERT_TRUE(h.click(QStringLiteral("languageRow_es-ES")));
    ASSERT_TRUE(h.waitFor([&] { return vm().state().originLanguage.has_value(); }));
    EXPECT_EQ(vm().state().originLanguage->fullLanguageCode(), "es-ES");
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("onboardingSubmitArea")) != nullptr; }));
    h.savePng(QStringLiteral("onboarding_learning_language"));
}

TEST_F(OnboardingPagesScreenTest, LanguageMotivationShowsTheRank) {
    vm().setOriginLanguage(pageLanguage("ko", QStringLiteral("KR"), "Korean"));
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::learningLanguageMotivation)) << h.lastErrors().toStdString();
    EXPECT_EQ(h.text(QStringLiteral("languageMotivationSubtitle")),
              "<b>Korean</b> is the third most popular language to learn with Tavirol");
    EXPECT_EQ(h.text(QStringLiteral("medalBackdropText")), "#3");
    EXPECT_EQ(h.text(QStringLiteral("medalRankText")), "#3");
    h.savePng(QStringLiteral("onboarding_language_motivation_rank3"));
}

TEST_F(OnboardingPagesScreenTest, TranslationPageOffersTheInterfaceLanguageOnceAndRenamesTheLanguages) {
    auto sheet = std::make_shared<CountingOfferSheet>();
    uiLanguageOfferSheetPod.overrideWith(sheet);
    testerDevicePod().markSync();  // the interface-language offer is on
    vm().setOriginLanguage(pageLanguage("pt", QStringLiteral("PT"), "Portuguese (Portugal)"));
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::translationLanguage)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageRow_pt-BR")) != nullptr; }));
    // The filter goes by the full code: pt-PT is left out while pt-BR stays, though both are
    // Portuguese.
    EXPECT_TRUE(h.findAll(QStringLiteral("languageRow_pt-PT")).isEmpty()) << "the learning language is not offered";
    h.savePng(QStringLiteral("onboarding_translation_language"));

    // German in an English interface: the offer opens; a second tap while it is open opens none.
    ASSERT_TRUE(h.click(QStringLiteral("languageRow_de-DE")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("uiLanguageOfferSheet")) != nullptr; }));
    EXPECT_EQ(vm().state().translationLanguage->fullLanguageCode(), "de-DE");
    // Called on the pod directly, because the open sheet lies over the language rows. The refused
    // offer must not reach open(), so the count stays at 1.
    uiLanguageOfferSheetPod().offerSwitchTo(ViewContext(h.root()), UiLocale{"es", "", "ES"});  // another offer: refused
    EXPECT_EQ(sheet->opened, 1);
    h.waitForAnimations();
    ASSERT_TRUE(h.click(QStringLiteral("uiLanguageOfferSwitch")));
    ASSERT_TRUE(h.waitFor([&] { return i18nServicePod().currentLocale().tag() == QStringLiteral("de-DE"); }));
    // The page's texts and both chosen languages are German now.
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("onboardingTitle")) == QStringLiteral("Ich spreche"); }))
        << h.text(QStringLiteral("onboardingTitle")).toStdString();
    // Both chosen languages are the entries of the German catalogue now.
    const auto germanEntry = [](const QString& code) -> std::optional<LearningLanguage> {
        // Looks the entry up in the catalogue for German and gives nullopt while that is still
        // loading or when the code is missing.
        const auto catalogue = learningLanguagesPod(QStringLiteral("de-DE"));
        if (!catalogue.value) return std::nullopt;
        for (const auto& l : *catalogue.value)
            if (l.fullLanguageCode() == code) return l;
        return std::nullopt;
    };
    // Waits for two things, the German catalogue being loaded and the view model having replaced
    // its entry, as either may come later than the new title.
    ASSERT_TRUE(h.waitFor([&] { return germanEntry("de-DE") && vm().state().translationLanguage == germanEntry("de-DE"); }));
    // The fixture supplies plain "Deutsch"; the name checked here has its region added when the
    // catalogue is built.
    EXPECT_EQ(vm().state().translationLanguage->name, "Deutsch (Deutschland)");
    // The learning language is renamed too, though the offer came from a tap on the translation
    // language.
    EXPECT_EQ(vm().state().originLanguage, germanEntry("pt-PT"));
    EXPECT_EQ(sheet->opened, 1);
}

TEST_F(OnboardingPagesScreenTest, TranslationContinueAddsTheCourseAndAFailureKeepsThePage) {
    // With both languages chosen the continue button is there as soon as the page opens.
    answered();
    pages->failAdding = true;
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::translationLanguage)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.click(QStringLiteral("onboardingSubmitButton")));
    // The recorded call is awaited before the button: the button is enabled before the click as
    // well, so checking it alone could pass before the try had begun.
    ASSERT_TRUE(h.waitFor([&] { return pages->calls.contains("add course"); }));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("onboardingSubmitButton"))->isEnabled(); }));
    EXPECT_EQ(route(), "onboardingTranslationLanguage") << "a failure keeps the page";
    pages->failAdding = false;
    ASSERT_TRUE(h.click(QStringLiteral("onboardingSubmitButton")));
    ASSERT_TRUE(h.waitFor([&] { return route() == "onboardingProficiencyQuestion"; })) << route().toStdString();
    // Two tries were made but only the second is in added, since the recorder throws before it
    // stores the course.
    ASSERT_EQ(pages->added.size(), 1u);
    EXPECT_EQ(pages->added[0].languagePair(), LanguagePair::fromLanguageCodes("es-ES", "en-US"));
}

TEST_F(OnboardingPagesScreenTest, QuestionPages) {
    answered();
    struct Case {
        OnboardingStep step;
        QStringList taps;
        const char* picture;
    };
    // Goals are tapped with aceMyTest first, although masterTheBasics stands first on the page, so
    // the check after the loop can tell the order chosen from page order.
    const Case cases[] = {
        {OnboardingStep::proficiencyQuestion, {"option_a1"}, "onboarding_proficiency"},
        {OnboardingStep::goalsQuestion, {"option_aceMyTest", "option_masterTheBasics"}, "onboarding_goals_two_chosen"},
        {OnboardingStep::interestsQuestion, {"option_music", "option_travel", "option_tech"}, "onboarding_interests"},
        {OnboardingStep::ageQuestion, {"option_from25to34"}, "onboarding_age"},
        {OnboardingStep::learningTime, {"option_tenMinsDaily"}, "onboarding_learning_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // A new window for each page, but one view model for the whole loop: it is not reset, and
        // the checks after the loop read the answers of all five pages together.
        ScreenHarness h;
        ASSERT_TRUE(open(h, c.step)) << h.lastErrors().toStdString();
        EXPECT_EQ(h.find(QStringLiteral("onboardingSubmitArea")), nullptr) << "continue is hidden, not disabled";
        for (const QString& tap : c.taps) ASSERT_TRUE(h.click(tap)) << tap.toStdString();
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("onboardingSubmitArea")) != nullptr; }));
        // A chosen option has a solid fill and a border.
        for (const QString& tap : c.taps) {
            auto* option = h.find(tap);
            ASSERT_TRUE(option) << tap.toStdString();
            // border is a grouped QML property, so its width is read from the object behind it. It
            // is waited for, as the border may follow the tap with a delay.
            EXPECT_TRUE(h.waitFor([&] { return option->property("border").value<QObject*>()->property("width").toDouble() > 0; }))
                << tap.toStdString();
            EXPECT_EQ(option->property("color").value<QColor>().alpha(), 255) << tap.toStdString();
        }
        h.waitForAnimations();
        h.savePng(QString::fromLatin1(c.picture));
    }
    EXPECT_EQ(vm().state().goals, (std::vector<OnboardingGoal>{OnboardingGoal::aceMyTest, OnboardingGoal::masterTheBasics}))
        << "goals keep the order chosen";
    EXPECT_EQ(vm().state().proficiency, OnboardingProficiency::a1);
    EXPECT_EQ(vm().state().age, AgeRange::from25to34);
    EXPECT_EQ(vm().state().learningTime, LearningTime::tenMinsDaily);
    EXPECT_EQ(vm().state().interests.size(), 3u);
}

TEST_F(OnboardingPagesScreenTest, GoalsMotivationShowsOneCardPerGoalInOrder) {
    answered();
    // Three calls on an empty choice give three goals, hence a count of 3 and the dots that go
    // with the carousel.
    vm().toggleGoal(OnboardingGoal::aceMyTest);
    vm().toggleGoal(OnboardingGoal::watchMovies);
    vm().toggleGoal(OnboardingGoal::masterTheBasics);
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::goalsMotivation)) << h.lastErrors().toStdString();
    auto* carousel = h.find(QStringLiteral("goalsCarousel"));
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->property("count").toInt(), 3);
    EXPECT_NE(h.find(QStringLiteral("goalsDots")), nullptr);
    EXPECT_NE(h.find(QStringLiteral("goalCard_aceMyTest")), nullptr);
    h.savePng(QStringLiteral("onboarding_goals_motivation"));
}

// One goal or three: the card in the middle of the carousel stands in the middle of the page.
TEST_F(OnboardingPagesScreenTest, GoalsCarouselCentresItsCard) {
    struct Case {
        const char* name;
        std::vector<OnboardingGoal> goals;
        const char* centred;
    };
    // With three goals the first one chosen, aceMyTest, is the card that must stand in the middle,
    // since the carousel opens on index 0.
    const std::vector<Case> cases{
        {"one", {OnboardingGoal::watchMovies}, "goalCard_watchMovies"},
        {"three", {OnboardingGoal::aceMyTest, OnboardingGoal::watchMovies, OnboardingGoal::masterTheBasics}, "goalCard_aceMyTest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answered();
        // A copy, because toggleGoal changes the list while the loop runs over it. Toggling a
        // chosen goal takes it out, so the view model is empty of goals before this row's are
        // added.
        const auto chosen = vm().state().goals;
        for (const auto goal : chosen) vm().toggleGoal(goal);
        for (const auto goal : c.goals) vm().toggleGoal(goal);
        ASSERT_EQ(vm().state().goals.size(), c.goals.size());
        ScreenHarness h;
        ASSERT_TRUE(open(h, OnboardingStep::goalsMotivation)) << h.lastErrors().toStdString();
        auto* card = h.find(QString::fromLatin1(c.centred));
        ASSERT_TRUE(card);
        auto* carousel = h.find(QStringLiteral("goalsCarousel"));
        ASSERT_TRUE(carousel);
        EXPECT_EQ(carousel->property("currentIndex").toInt(), 0);
        // Scene coordinates include the scale and position given by the carousel, which width()
        // and x() of the card alone would miss.
        const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        EXPECT_NEAR(box.center().x(), h.root()->width() / 2, 1.0) << box.left() << "-" << box.right();
        EXPECT_NEAR(box.width(), h.root()->width() * 0.8, 1.0) << "the middle card at full size";
        // A single goal leaves nothing to page through, so the dots are expected only for more
        // than one.
        EXPECT_EQ(h.find(QStringLiteral("goalsDots")) != nullptr, c.goals.size() > 1);
        // The picture's corners are the card's colour (radius 16); its middle is the picture.
        QQuickItem* corners = nullptr;
        // Other cards of the carousel may hold corners of the same name, so only the ones inside
        // the centred card are taken.
        for (QQuickItem* item : h.findAll(QStringLiteral("goalArtCorners")))
            if (card->isAncestorOf(item)) corners = item;
        ASSERT_TRUE(corners);
        const QImage shot = h.grab();
        // The grabbed image is in device pixels, items are not. At a ratio of 2 the scene point
        // (40, 100) is read from pixel (80, 200).
        const qreal ratio = shot.width() / h.root()->width();
        const auto colourAt = [&](QPointF local) {
            const QPointF p = corners->mapToScene(local) * ratio;
            return QColor(shot.pixel(qRound(p.x()), qRound(p.y()))).name();
        };
        const QColor panel = corners->parentItem()->parentItem()->property("color").value<QColor>();
        // The point (1.5, 1.5) is about 20.5 from the corner's centre at (16, 16), more than the
        // radius of 16, so it belongs to the card and not to the picture.
        EXPECT_EQ(colourAt({1.5, 1.5}), panel.name());
        EXPECT_EQ(colourAt({corners->width() - 1.5, corners->height() - 1.5}), panel.name());
        EXPECT_NE(colourAt({16, 16}), panel.name()) << "inside the radius the picture shows";
        h.savePng(QStringLiteral("onboarding_goals_motivation_") + QString::fromLatin1(c.name));
    }
}

// A finger on the carousel holds the autoplay; lifted, the count starts again.
TEST_F(OnboardingPagesScreenTest, GoalsCarouselHoldsWhileTouched) {
    answered();
    vm().toggleGoal(OnboardingGoal::aceMyTest);
    vm().toggleGoal(OnboardingGoal::watchMovies);
    // Replaces the fixture's reduced motion; it has to happen before the page opens, since
    // autoplay is expected to run here.
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::goalsMotivation)) << h.lastErrors().toStdString();
    auto* carousel = h.find(QStringLiteral("goalsCarousel"));
    ASSERT_TRUE(carousel);
    auto* autoplay = carousel->findChild<QObject*>(QStringLiteral("goalsAutoplay"));
    ASSERT_TRUE(autoplay);
    ASSERT_TRUE(h.waitFor([&] { return autoplay->property("running").toBool(); }));
    // Taken from the middle of the carousel in scene coordinates, which mouse events on the view
    // expect.
    const QPoint inside = carousel->mapToScene(QPointF(carousel->width() / 2, carousel->height() / 2)).toPoint();
    // A press without any movement. A carousel that only stopped its timer while being flicked
    // would play on here; the check on moving confirms that no flick is under way.
    QTest::mousePress(&h.view(), Qt::LeftButton, {}, inside);
    EXPECT_TRUE(h.waitFor([&] { return !autoplay->property("running").toBool(); })) << "held while touched, not only while moving";
    EXPECT_FALSE(carousel->property("moving").toBool());
    QTest::mouseRelease(&h.view(), Qt::LeftButton, {}, inside);
    EXPECT_TRUE(h.waitFor([&] { return autoplay->property("running").toBool(); }));
}

TEST_F(OnboardingPagesScreenTest, GoalsCarouselPlaysOnByItselfAndStopsAtTheLastCard) {
    answered();
    vm().toggleGoal(OnboardingGoal::aceMyTest);
    vm().toggleGoal(OnboardingGoal::watchMovies);
    reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(false));
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::goalsMotivation)) << h.lastErrors().toStdString();
    auto* carousel = h.find(QStringLiteral("goalsCarousel"));
    ASSERT_TRUE(carousel);
    // the carousel opens on the first card; the 3 s autoplay moves it to the second with
    // nobody touching the page (on a loaded machine it may have moved while the page entered)
    ASSERT_TRUE(h.waitFor([&] { return carousel->property("currentIndex").toInt() == 1; }));
    // The page hands out its model as a property, so the test asks the same object that the page
    // uses. With two goals the indexes are 0 and 1; on the last one nextIndex() gives the same
    // index back.
    auto* model = h.find(QStringLiteral("onboardingGoalsMotivationScreen"))->property("pageModel").value<OnboardingGoalsMotivationModel*>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->nextIndex(), 1) << "the last card has no next one: the autoplay stays there";
}

TEST_F(OnboardingPagesScreenTest, InterestsMotivationScrollsTheEnglishCatalogue) {
    // In place before the page opens, so that its first request already meets this catalogue and
    // is recorded.
    auto api = std::make_shared<ThreeRowCatalogue>();
    dictionaryCollectionsApiPod.overrideWith(api);
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::interestsMotivation)) << h.lastErrors().toStdString();
    auto* model = h.find(QStringLiteral("onboardingInterestsMotivationScreen"))->property("pageModel").value<OnboardingInterestsMotivationModel*>();
    ASSERT_TRUE(model);
    ASSERT_TRUE(h.waitFor([&] { return model->rows().size() == 3; }));
    EXPECT_EQ(api->requests, QStringList{"en|-"}) << "always the English catalogue";
    const auto rows = model->rows();
    // Ten collections fold into three rows, in the order in which the categories first turn up in
    // the answer.
    EXPECT_EQ((QStringList{rows[0].title, rows[1].title, rows[2].title}), (QStringList{"Food", "Travel", "Work"}));
    EXPECT_EQ((std::vector<int>{rows[0].index, rows[1].index, rows[2].index}), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(h.waitFor([&] { return h.findAll(QStringLiteral("termsCounterChip")).size() == 10; }));
    QStringList counts;
    for (QQuickItem* item : h.findAll(QStringLiteral("termsCounterText"))) counts << item->property("text").toString();
    EXPECT_TRUE(counts.contains("0")) << "a negative count shows 0: " << counts.join(",").toStdString();
    EXPECT_TRUE(counts.contains("60"));
    // Row titles enter after 200 ms times 1 (row 1), 2 (row 2), 0 (the others); a row's tiles
    // after 150 ms times (row + place + 1).
    for (const auto& [row, entry] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}) {
        auto* title = h.find(QStringLiteral("collectionRowTitle_%1").arg(row));
        ASSERT_TRUE(title) << row;
        // The search is limited to this title, because other rows have entrances of the same name.
        const auto titleEntrances = h.findObjects(QStringLiteral("collectionRowTitleEntrance"), title);
        ASSERT_EQ(titleEntrances.size(), 1) << row;
        QObject* entrance = titleEntrances.first();
        EXPECT_EQ(entrance->property("delay").toInt(), 200 * entry) << row;
        std::vector<int> tileDelays;
        // The title's parent stands for the whole row, so only this row's tiles are collected.
        for (QObject* tile : h.findObjects(QStringLiteral("collectionTileEntrance"), title->parentItem()))
            tileDelays.push_back(tile->property("delay").toInt());
        // The objects may be found in any order, while the delays are checked by place. Sorted,
        // row 1 must read 300, 450, 600 and so on, from 150 times (1 + 0 + 1) upwards.
        std::sort(tileDelays.begin(), tileDelays.end());
        ASSERT_FALSE(tileDelays.empty()) << row;
        for (std::size_t p = 0; p < tileDelays.size(); ++p)
            EXPECT_EQ(tileDelays[p], 150 * (row + static_cast<int>(p) + 1)) << row << " tile " << p;
    }
    // The cards carry the shared elevation-2 shadow: 4 down, blur 8, in the theme's shadow colour.
    auto* front = h.find(QStringLiteral("interestsFrontCard"));
    ASSERT_TRUE(front);
    auto* shadow = front->findChild<QQuickItem*>(QStringLiteral("appBoxShadow"));
    ASSERT_TRUE(shadow);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->property("offsetY").toReal(), 4);
    EXPECT_EQ(shadow->property("blur").toReal(), 8);
    // The value is alpha, red, green, blue: black with an alpha of 31 out of 255, about 12 %.
    EXPECT_EQ(shadow->property("color").value<QColor>().rgba(), 0x1F000000u);
    h.waitForAnimations();
    h.savePng(QStringLiteral("onboarding_interests_motivation"));
    // A tile's picture has its corners on the row's surface (radius 8).
    auto* picture = h.findAll(QStringLiteral("collectionTilePicture")).first();
    const QImage shot = h.grab();
    const qreal ratio = shot.width() / h.root()->width();
    auto* cover = picture->findChild<QQuickItem*>(QStringLiteral("cornerCover"));
    ASSERT_TRUE(cover);
    const auto colourAt = [&](QPointF local) {
        const QPointF p = picture->mapToScene(local) * ratio;
        return QColor(shot.pixel(qRound(p.x()), qRound(p.y()))).name();
    };
    // With radius 8 the point (0.5, 0.5) is about 10.6 from the corner's centre and so outside the
    // curve; (8, 8) is that centre and shows the picture.
    EXPECT_EQ(colourAt({0.5, 0.5}), cover->property("color").value<QColor>().name());
    EXPECT_NE(colourAt({8, 8}), cover->property("color").value<QColor>().name()) << "inside the radius the picture shows";
}

TEST_F(OnboardingPagesScreenTest, PreparingPageCountsAndReadies) {
    answered();
    // With the languages from answered() these give four chips: language, level, one goal, one
    // interest. Three of them are due at 85 %.
    vm().setProficiency(OnboardingProficiency::a0);
    vm().toggleGoal(OnboardingGoal::aceMyTest);
    vm().toggleInterest(OnboardingInterest::music);
    dictionaries->healthy = true;
    ScreenHarness h;
    // The steps of open() are written out here to leave out its wait for animations: the count
    // could run on during that wait, before runCount is turned off.
    ASSERT_TRUE(h.loadRootView()) << h.lastErrors().toStdString();
    showStep(OnboardingStep::preparingPlacementTest);
    const QString name = QStringLiteral("page_onboardingPreparingPlacementTest");
    ASSERT_TRUE(h.waitFor([&] { return h.find(name) != nullptr; }));
    auto* page = h.find(QStringLiteral("onboardingPreparingPlacementTestScreen"));
    ASSERT_TRUE(page);
    auto* model = page->property("pageModel").value<OnboardingPreparingModel*>();
    ASSERT_TRUE(model);
    // The count is held still for the pictures.
    page->setProperty("runCount", false);
    // Ready must come first. Before it 0.85 is also where the cap sits, and 1.0 below would still
    // show 85 %.
    ASSERT_TRUE(h.waitFor([&] { return model->ready(); }));
    model->setProgress(0.85);
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("preparingPercent")), "85%");
    EXPECT_EQ(model->visibleChips(), 3);
    EXPECT_FALSE(h.find(QStringLiteral("preparingContinueButton"))->isEnabled());
    h.savePng(QStringLiteral("onboarding_preparing_85"));
    model->setProgress(1.0);
    h.waitForAnimations();
    EXPECT_EQ(h.text(QStringLiteral("preparingPercent")), "100%");
    EXPECT_EQ(h.text(QStringLiteral("preparingMessage")), "Your course is ready!");
    EXPECT_TRUE(h.find(QStringLiteral("preparingContinueButton"))->isEnabled());
    h.savePng(QStringLiteral("onboarding_preparing_ready"));
    ASSERT_TRUE(h.click(QStringLiteral("preparingContinueButton")));
    // Only the page changes are compared; the sound and the tap feedback land in the same list.
    EXPECT_EQ(pages->calls.filter("next").join(","), "next 0");
}

TEST_F(OnboardingPagesScreenTest, PlacementTestEndsOnceAfterFiveAnswers) {
    pages->placementActive = true;
    placementWordsCataloguePod.overrideWith(std::make_shared<TwentyWords>());
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::placementTest)) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termCard_0")) != nullptr; }));
    auto* page = h.find(QStringLiteral("onboardingPlacementTestScreen"));
    auto* model = page->property("pageModel").value<OnboardingPlacementTestModel*>();
    ASSERT_TRUE(model);
    // The lesson's stack of origin-first cards, over its background and under the guide.
    for (const char* part : {"termFlashcardsStack", "flashcardsStackBackground"})
        EXPECT_NE(h.find(QString::fromLatin1(part)), nullptr) << part;
    EXPECT_EQ(h.findAll(QStringLiteral("onboardingGuide")).size(), 1);
    auto* test = page->property("test").value<PlacementTestNotifier*>();
    ASSERT_TRUE(test);
    EXPECT_EQ(model->stack().count(), test->cardCount());
    // Only the card's text is lowered, so topText() has to be in lower case already.
    EXPECT_EQ(h.find(QStringLiteral("termCard_0"))->property("text").toString().toLower(), test->topText());
    EXPECT_EQ(h.find(QStringLiteral("termCard_0"))->property("termType").toString(), QStringLiteral("termFirst"));
    EXPECT_EQ(model->progressLabel(), "0/5");
    h.waitForAnimations();
    h.savePng(QStringLiteral("onboarding_placement_test"));
    // A tap turns the card over and moves the guide from its flip step to its swipe step.
    ASSERT_EQ(vm().state().guideStep, OnboardingGuideStep::flip);
    auto* top = h.find(QStringLiteral("termCard_0"));
    // off the word: a tap on a text speaks it
    QTest::mouseClick(&h.view(), Qt::LeftButton, {}, top->mapToScene(QPointF(top->width() / 2, 24)).toPoint());
    ASSERT_TRUE(h.waitFor([&] { return !model->stackState().frontSide(); }));
    // The guide's step change hangs on a timer that moves only by hand. A large jump fires it
    // without real waiting.
    timers->advance(60000);
    EXPECT_EQ(vm().state().guideStep, OnboardingGuideStep::swipe);
    for (int i = 0; i < 5; ++i) {
        const QString before = test->topText();
        // Right for even i and left for odd: i = 0, 2, 4 are known and 1, 3 unknown, which gives
        // the 3 and 2 checked below.
        ASSERT_TRUE(h.dragHorizontally(QStringLiteral("termCard_0"), i % 2 == 0 ? 200 : -200, 8)) << i;
        // Not checked after the fifth swipe, because the test is complete then and the progress
        // bar goes.
        if (i < 4) {
            EXPECT_EQ(model->progressLabel(), QStringLiteral("%1/5").arg(i + 1));
            EXPECT_NE(test->topText(), before) << "the answered card left the top: " << i;
        }
    }
    EXPECT_EQ(test->state().knownTerms.size(), 3u);
    EXPECT_EQ(test->state().unknownTerms.size(), 2u);
    ASSERT_TRUE(h.waitFor([&] { return pages->calls.contains("next 0"); }));
    EXPECT_FALSE(model->showProgress()) << "the bar goes once the test is complete";
    EXPECT_TRUE(model->blocked());
    EXPECT_EQ(pages->calls.filter("next").size(), 1);
    // Sent to the model directly, past the blocked page. A late swipe must neither count nor move
    // on a second time, so next stays at one entry and progress at 5.
    model->swipeKnown();  // nothing more
    model->swipeLeft();
    EXPECT_EQ(pages->calls.filter("next").size(), 1);
    EXPECT_EQ(test->progress(), 5);
}

// The close button and the back action ask with the lesson's leave sheet; "go back" leaves
// the test for the next step, once.
TEST_F(OnboardingPagesScreenTest, PlacementTestAsksBeforeItIsLeft) {
    pages->placementActive = true;
    placementWordsCataloguePod.overrideWith(std::make_shared<TwentyWords>());
    struct Case {
        const char* name;
        std::function<void(ScreenHarness&)> leave;
    };
    // ASSERT_TRUE inside a lambda ends only the lambda; a click that failed is caught by the wait
    // for the sheet that follows.
    const std::vector<Case> cases{
        {"close button", [](ScreenHarness& h) { ASSERT_TRUE(h.click(QStringLiteral("placementCloseButton"))); }},
        {"Escape", [](ScreenHarness& h) { QTest::keyClick(&h.view(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages->calls.clear();
        ScreenHarness h;
        ASSERT_TRUE(open(h, OnboardingStep::placementTest)) << h.lastErrors().toStdString();
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("termCard_0")) != nullptr; }));
        c.leave(h);
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmSessionEnd")) != nullptr; }));
        // The sheet is a route of its own on the root stack, so it can be told from the page by
        // name.
        EXPECT_EQ(appNavigationPod().rootStackNames().last(), QStringLiteral("confirmExitFlashcardsLearning"));
        // Going on keeps the test.
        ASSERT_TRUE(h.click(QStringLiteral("continuePracticeButton")));
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmSessionEnd")) == nullptr; }));
        EXPECT_EQ(route(), QStringLiteral("onboardingPlacementTest"));
        EXPECT_TRUE(pages->calls.filter("next").isEmpty());
        // Asked a second time, since going on must leave the page able to ask again.
        c.leave(h);
        ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("goBackButton")) != nullptr; }));
        ASSERT_TRUE(h.click(QStringLiteral("goBackButton")));
        ASSERT_TRUE(h.waitFor([&] { return pages->calls.contains("next 0"); }));
        EXPECT_EQ(pages->calls.filter("next").size(), 1);
        // The test is kept per language pair, so the one just left could come back for the next
        // case. Dropping it gives that case a new test.
        placementTestPod.byText.invalidate(LanguagePairX::stringValue(pages->pair));
    }
}

// With the test in the order the preparing page builds it; back from there discards it, so
// a later visit builds a new one.
TEST_F(OnboardingPagesScreenTest, BackFromThePreparingPageDiscardsThePlacementTest) {
    pages->placementActive = true;
    placementWordsCataloguePod.overrideWith(std::make_shared<TwentyWords>());
    answered();
    ScreenHarness h;
    ASSERT_TRUE(open(h, OnboardingStep::preparingPlacementTest)) << h.lastErrors().toStdString();
    auto* page = h.find(QStringLiteral("onboardingPreparingPlacementTestScreen"));
    ASSERT_TRUE(page);
    auto* model = page->property("pageModel").value<OnboardingPreparingModel*>();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->placementBranch());
    // The pod is asked for the pair that the page uses, so this is the instance the page is
    // building. Holding it here keeps it readable after the pod has let it go, and its address
    // cannot be reused for the later comparison.
    const auto built = placementTestPod(pages->pair);
    ASSERT_TRUE(h.waitFor([&] { return model->ready() && built->isInitialized(); }));
    EXPECT_TRUE(dictionaries->ensured.empty()) << "the test is built in place of the dictionaries";
    EXPECT_EQ(built->cardCount(), 3);

    ASSERT_TRUE(h.click(QStringLiteral("onboardingBackButton")));
    ASSERT_TRUE(h.waitFor([&] { return built->isDisposed(); }));
    const auto again = placementTestPod(pages->pair);
    EXPECT_NE(again.get(), built.get());
    // Asking the pod creates an instance without building its cards, so the new one is still
    // uninitialised.
    EXPECT_FALSE(again->isInitialized());
}

TEST_F(OnboardingPagesScreenTest, TheEightScenes) {
    // Four columns of 200 by two rows of 240 fit the eight rectangles of the grid exactly.
    ScreenHarness h(QSize(4 * 200, 2 * 240));
    ASSERT_TRUE(h.loadQml(R"(import QtQuick
import Tavirol
Grid {
    columns: 4
    Rectangle { width: 200; height: 240; color: "#2F54E2"
        OnboardingPeekingDog { anchors.centerIn: parent; width: 150; height: 137; trigger: "a"; startAt: 0.01 } }
    Rectangle { width: 200; height: 240; color: "white"
        OnboardingMedalStage { anchors.fill: parent; rank: 3; startAt: 0.02 } }
    Rectangle { width: 200; height: 240; color: "white"
        OnboardingFetchStage { objectName: "fetch"; anchors.fill: parent; mainWord: "perro"; otherWords: ["gato", "casa", "sol", "agua"]; startAt: 0.02 } }
    Rectangle { width: 200; height: 240; color: "#2F54E2"
        OnboardingGoalArt { anchors.fill: parent; anchors.margins: 10; goal: "watchMovies"; startAt: 0.02 } }
    Rectangle { width: 200; height: 240; color: "white"
        OnboardingRatingStage { anchors.fill: parent; startAt: 0.02 } }
    Rectangle { width: 200; height: 240; color: "#CFE3FF"
        OnboardingSummitStage { anchors.fill: parent; startAt: 0.02 } }
    Rectangle { width: 200; height: 240; color: "#2F54E2"
        OnboardingWateringStage { anchors.fill: parent; learningTime: "fifteenMinsOrMore"; startAt: 0.02 } }
    Rectangle { width: 200; height: 240; color: "white"
        OnboardingWelcomeStage { anchors.fill: parent; startAt: 0.03 } }
})")) << h.lastErrors().toStdString();
    // One chip for each of the four otherWords; mainWord adds none of this name.
    EXPECT_EQ(h.findAll(QStringLiteral("fetchChip")).size(), 4);
    EXPECT_EQ(h.findAll(QStringLiteral("garlandPennant")).size(), 9);
    EXPECT_EQ(h.find(QStringLiteral("ratingBurstHeart")), nullptr) << "no celebration before a rating";
    h.savePng(QStringLiteral("onboarding_scenes"));

    // Every goal's card.
    ScreenHarness goals(QSize(4 * 150, 2 * 130));
    ASSERT_TRUE(goals.loadQml(R"(import QtQuick
import Tavirol
Grid {
    columns: 4
    Repeater {
        model: ["masterTheBasics", "chatWithSpeakers", "watchMovies", "learnAboutCulture",
                "connectWithFriends", "impressMyColleagues", "aceMyTest", "speakMoreFluently"]
        OnboardingGoalArt { required property string modelData; width: 150; height: 130; goal: modelData }
    }
})")) << goals.lastErrors().toStdString();
    goals.savePng(QStringLiteral("onboarding_goal_art"));
}

TEST_F(OnboardingPagesScreenTest, PeekingDogHopsOnChangesOnlyWithMotion) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "motion");
        // Set before the QML is loaded, so that the dog's first state already follows the right
        // setting.
        reducedMotionPod.overrideWith(std::make_shared<FakeReducedMotion>(reduced));
        ScreenHarness h;
        ASSERT_TRUE(h.loadQml(R"(import QtQuick
import Tavirol
OnboardingPeekingDog { trigger: "a" })")) << h.lastErrors().toStdString();
        EXPECT_EQ(h.root()->property("hops").toInt(), 0) << "no hop at the first showing";
        // The value changes once: setting "b" a second time sends no change signal in QML, so
        // there is one hop, or none with reduced motion.
        h.root()->setProperty("trigger", QStringLiteral("b"));
        h.root()->setProperty("trigger", QStringLiteral("b"));
        EXPECT_EQ(h.root()->property("hops").toInt(), reduced ? 0 : 1);
    }
}

}  // namespace
}  // namespace tavirol::test
