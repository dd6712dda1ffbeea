// The course picker: the sort of its rows, their names in the interface language, a tap
// that switches (once), the removal behind a confirmation, and the modal on screen.
#include "base/errors/app_error.h"
#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "features/term_view/term_in_deck_state.h"
#include "shared/components/practice_card.h"
#include "shared/services/learning_courses_service.h"
#include "main/isar_collections.h"
#include "services/isar/isar_service.h"
#include "shared/services/languages_service/languages_service.h"
#include "support/fake_lesson_engine.h"
#include "support/signed_in_user.h"
#include "features/languages/language_pair_actions.h"
#include "features/languages/language_selection_modal.h"
#include "features/ui_language/ui_language_offer_sheet.h"
#include "platform/haptics.h"
#include "services/i18n/i18n_service.h"
#include "services/tester/tester_device.h"
#include "support/fake_haptics.h"
#include "support/log_text.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

// The pair text a row shows is not simply the two codes joined: de-DE with fr-FR appears as
// de_fr-FR, while en-US with es-ES keeps both regions. Expectations therefore compare against
// courseKeyValue() or the spelled-out key, not against the arguments given here.
LearningCourse course(const char* origin, const char* translation) {
    return LearningCourse::fromLanguagePair(LanguagePair::fromLanguageCodes(QString::fromLatin1(origin), QString::fromLatin1(translation)));
}

// Records what the model asks for and changes nothing. The coroutines never suspend, and a QCoro
// task starts running when it is called, so an entry is in its list before the call returns. The
// current pair stays en-US to es-ES even after a switch has been recorded.
class FakeCourseActions final : public LanguagePairActions {
public:
    LanguagePair current = LanguagePair::fromLanguageCodes("en-US", "es-ES");
    // Course keys in call order, filled by a tap on a row of the picker. Confirming a pair that
    // already exists lands in setCurrent instead, so a test can tell the two routes apart.
    std::vector<QString> madeCurrent;
    std::vector<LanguagePair> removed;
    // Read only by languagePairExists; addLanguagePair does not extend it, so a test fills it by
    // hand to make a pair count as already owned.
    std::vector<LanguagePair> existing;
    std::vector<LanguagePair> added;
    std::vector<LanguagePair> setCurrent;
    // When set, reading the current pair throws an AppError with this key.
    QString failKey;
    // The key is checked on each read, not once. A test can show its courses normally, set
    // failKey, and have just the next read throw.
    LanguagePair currentLanguagePair() const override {
        if (!failKey.isEmpty()) throw AppError("the current pair cannot be read", failKey);
        return current;
    }
    bool languagePairExists(const LanguagePair& pair) const override {
        return std::find(existing.begin(), existing.end(), pair) != existing.end();
    }
    QCoro::Task<void> addLanguagePair(LanguagePair pair) override {
        added.push_back(pair);
        co_return;
    }
    QCoro::Task<void> setCurrentLanguagePair(LanguagePair pair) override {
        setCurrent.push_back(pair);
        co_return;
    }
    QCoro::Task<void> setCurrentLearningCourse(LearningCourse c) override {
        madeCurrent.push_back(c.courseKeyValue());
        co_return;
    }
    QCoro::Task<void> removeLanguagePair(LanguagePair pair) override {
        removed.push_back(pair);
        co_return;
    }
};

// Answers each offer with false, as if the user declined, so the interface language stays as it
// was and only the proposed tag is kept. The tests that accept an offer use the real sheet on
// screen.
class RecordingOffers final : public UiLanguageOfferSheet {
public:
    QStringList proposed;
    QCoro::Task<bool> open(ViewContext, UiLanguage, UiLanguage p) override {
        proposed << p.locale.tag();
        co_return false;
    }
};

// Shared by the model tests and, through inheritance, the screen tests. The fake actions are
// created as a member initialiser, before SetUp, so the object handed to the pod is the same one
// that the test inspects afterwards.
class LanguageSelectionModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        test::TempDirTest::SetUp();
        hapticsPod.overrideWith(std::make_shared<test::FakeHaptics>());
        languagePairActionsPod.overrideWith(actions);
        i18nServicePod().initSync();
        appNavigationPod().setTransitionScale(0);
    }
    // Returns void because ASSERT_TRUE leaves the function it stands in. A rejected tag fails the
    // test but ends only this helper; the calling test carries on.
    void interfaceIn(const char* tag) { ASSERT_TRUE(i18nServicePod().setLocale(UiLocale::fromTag(QString::fromLatin1(tag)))); }
    // Collects one field of every row in display order, so position i in two columns describes the
    // same row. Values go through toString(): booleans read as "true" or "false", and a field the
    // row lacks would read as an empty string.
    static QStringList column(const LanguageSelectionModel& m, const char* field) {
        QStringList out;
        for (const auto& row : m.rows()) out << row.toMap().value(QString::fromLatin1(field)).toString();
        return out;
    }
    std::shared_ptr<FakeCourseActions> actions = std::make_shared<FakeCourseActions>();
};

TEST_F(LanguageSelectionModelTest, SortFormsFoldAccentsAndDropCombiningMarks) {
    // The first two inputs look the same but differ in encoding, one a single accented letter, the
    // other "e" plus a combining mark, and must give the same form. Both the dotted capital İ and
    // the dotless ı end as plain "i". Cyrillic loses the dots of Ё but stays Cyrillic, and
    // Japanese passes through unchanged.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Élan"), QStringLiteral("elan")},
        {QStringLiteral("e\u0301lan"), QStringLiteral("elan")},
        {QStringLiteral("ÇĞİŞ"), QStringLiteral("cgis")},
        {QStringLiteral("Ñandú Øre ÿ ı"), QStringLiteral("nandu ore y i")},
        {QStringLiteral("Ёлка"), QStringLiteral("елка")},
        {QStringLiteral("日本語"), QStringLiteral("日本語")},
    };
    for (const auto& [text, form] : cases) EXPECT_EQ(CourseSort::sortForm(text), form) << text.toStdString();

    // "É" sorts with "e": between "D..." and "F...", not after "Z...".
    const auto key = [](const char* learned) { return CourseRowKey{QString::fromUtf8(learned), QString::fromUtf8(learned), QStringLiteral("x")}; };
    // A negative result puts the first course ahead. The accent is folded before comparing, so
    // "ecossais" stands against "finnois" and wins on its first letter; a comparison by raw code
    // point would put É after every plain Latin letter.
    EXPECT_LT(CourseSort::compareCourses(key("Écossais"), "a", key("Finnois"), "b"), 0);
    EXPECT_GT(CourseSort::compareCourses(key("Écossais"), "a", key("Danois"), "b"), 0);
    // All three names equal: the course keys decide.
    EXPECT_LT(CourseSort::compareCourses(key("Anglais"), "en-GB_es-ES", key("Anglais"), "en-US_es-ES"), 0);
}

TEST_F(LanguageSelectionModelTest, GermanInterfaceShowsVariantsInOrder) {
    interfaceIn("de-DE");
    LanguageSelectionModel m;
    // Handed over as English (US), German, English (GB), an order that differs from the expected
    // one, so the columns below show the sort and not the input order.
    m.showCourses({course("en-US", "es-ES"), course("de-DE", "fr-FR"), course("en-GB", "es-ES")});
    // Deutsch before Englisch; the two English courses next to each other, by the variant
    // names of the German table ("vereinigte " before "vereinigtes").
    EXPECT_EQ(column(m, "pair"), (QStringList{"de_fr-FR", "en-US_es-ES", "en-GB_es-ES"}));
    // Only the two English rows carry a variant in brackets; the single German course shows its
    // bare name.
    EXPECT_EQ(column(m, "label"), (QStringList{"Deutsch", "Englisch (vereinigte staaten)", "Englisch (vereinigtes königreich)"}));
    EXPECT_EQ(column(m, "sentence"), (QStringList{"Deine Sprache: Französisch", "Deine Sprache: Spanisch", "Deine Sprache: Spanisch"}));
    // The marker follows the pair and not the position: the fake's current pair was given first
    // and is found in the second row after sorting.
    EXPECT_EQ(column(m, "current"), (QStringList{"false", "true", "false"}));
}

TEST_F(LanguageSelectionModelTest, OwnNameIsLowerCasedInsideASentenceForListedLanguages) {
    // French, Spanish and Swedish write language names in lower case within a sentence, German and
    // English keep the capital. The empty name checks that lowering a first letter copes with
    // there being none.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases{
        {"Espagnol", "fr", "espagnol"}, {"Spanisch", "de", "Spanisch"}, {"Español", "es", "español"},
        {"Spanish", "en", "Spanish"},   {"", "fr", ""},                 {"Spanska", "sv", "spanska"},
    };
    for (const auto& [own, ui, shown] : cases) EXPECT_EQ(ownNameInSentence(QString::fromUtf8(own), ui), QString::fromUtf8(shown)) << ui;

    // The table above calls the function directly; this part checks that the row's sentence really
    // uses it.
    interfaceIn("fr-FR");
    LanguageSelectionModel m;
    m.showCourses({course("en-US", "es-ES")});
    EXPECT_TRUE(column(m, "sentence").front().endsWith(QStringLiteral("espagnol"))) << column(m, "sentence").front().toStdString();
}

TEST_F(LanguageSelectionModelTest, TapSwitchesOnceOffersOnlyForAnotherPairAndCloses) {
    testerDevicePod().markSync();  // selection on
    auto offers = std::make_shared<RecordingOffers>();
    uiLanguageOfferSheetPod.overrideWith(offers);
    {
        LanguageSelectionModel m;
        // Shortens the pause between the finished switch and closing, so that the wait below ends
        // quickly.
        m.closeDelayMs = 5;
        m.showCourses({course("en-US", "es-ES"), course("de-DE", "fr-FR")});
        // Rows are addressed by sorted position. In the English interface "English" comes before
        // "German", so row 1 is the German course.
        m.tapRow(1);  // German -> French, not the current pair
        m.tapRow(0);  // ignored while the first switch runs
        // The switch, the offer and the closing delay run asynchronously; closing() marks the end
        // of that chain, so the lists are checked only after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.closing(); }, 5000));
        // Exactly one key: had the second tap been accepted, the English course would be recorded
        // as well.
        EXPECT_EQ(actions->madeCurrent, (std::vector<QString>{course("de-DE", "fr-FR").courseKeyValue()}));
        // What is offered is the language the user speaks (fr-FR), not the one being learned
        // (de-DE).
        EXPECT_EQ(offers->proposed, QStringList{"fr-FR"});
    }
    {
        // A fresh model, because the first one has already used up its switch. The fakes live on,
        // so the counts below include the first block: two switches in total, but still one offer.
        LanguageSelectionModel m;
        m.showCourses({course("en-US", "es-ES")});
        m.tapRow(0);  // the current course: made current again, nothing offered
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.closing(); }, 5000));
        EXPECT_EQ(actions->madeCurrent.size(), 2u);
        EXPECT_EQ(offers->proposed.size(), 1);
    }
}

// A current pair that cannot be read marks no row; a haptic that fails does not stop the
// switch. Each failure is logged with its key instead of reaching the screen.
TEST_F(LanguageSelectionModelTest, AFailingDependencyIsLoggedNotThrown) {
    // Each case sets exactly one of the two failure keys and leaves the other empty; the check of
    // the log relies on that to pick the key to look for.
    struct Case {
        const char* name;
        QString pairFailure;
        QString hapticsFailure;
        std::function<void(LanguageSelectionModel&)> call;
        QStringList current;
        std::vector<QString> madeCurrent;
    };
    const Case cases[] = {
        {"showCourses", "common.errors.pair_unreadable", {},
         [](LanguageSelectionModel& m) { m.showCourses({course("en-US", "es-ES"), course("de-DE", "fr-FR")}); },
         {"false", "false"}, {}},
        {"tapRow", {}, "common.errors.haptics_row", [](LanguageSelectionModel& m) { m.tapRow(0); }, {"true"},
         {course("en-US", "es-ES").courseKeyValue()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The actions object is shared by all cases of the loop, so recorded switches must be
        // cleared or the second case would see those of the first.
        actions->madeCurrent.clear();
        // Disarmed before the model is prepared: showCourses reads the current pair, and with the
        // previous case's key still set the preparation itself would hit the failure.
        actions->failKey = {};
        auto haptics = std::make_shared<test::FakeHaptics>();
        hapticsPod.overrideWith(haptics);
        LanguageSelectionModel m;
        m.closeDelayMs = 5;
        m.showCourses({course("en-US", "es-ES")});
        // Armed only now, so the failure strikes the call under test. In the first case that call
        // replaces the single marked row with two rows, neither of them marked.
        actions->failKey = c.pairFailure;
        haptics->failKey = c.hapticsFailure;
        ASSERT_NO_THROW(c.call(m));
        EXPECT_EQ(column(m, "current"), c.current);
        // Checked straight after the call, without waiting: a tap has to reach the actions before
        // tapRow returns, even when its haptic has thrown.
        EXPECT_EQ(actions->madeCurrent, c.madeCurrent);
        const QString key = c.pairFailure.isEmpty() ? c.hapticsFailure : c.pairFailure;
        // The key is searched with its brackets, as the log writes it. Each case has a key of its
        // own, so a line left by the earlier case cannot satisfy the later one.
        EXPECT_TRUE(test::logText().contains(u'[' + key + u']'));
    }
}

TEST_F(LanguageSelectionModelTest, RemovalAsksFirst) {
    LanguageSelectionModel m;
    m.showCourses({course("en-US", "es-ES"), course("de-DE", "fr-FR")});
    m.removeRow(1);
    // The question is recognised by its route name in the root stack; no screen is loaded in this
    // test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appNavigationPod().rootStackNames().contains("confirmLanguagePairDelete"); }, 5000));
    EXPECT_TRUE(actions->removed.empty());
    // The confirmation is the last entry of the stack, and closing it with true stands for
    // pressing confirm. Until then the list of removed pairs must be empty, which the line before
    // checks.
    appNavigationPod().closeSheet(appNavigationPod().rootStack().back().key, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !actions->removed.empty(); }, 5000));
    EXPECT_EQ(actions->removed.front(), course("de-DE", "fr-FR").languagePair());
}

// Home in the root view with a signed-in user and interface-language selection on: the pair
// chip opens the picker, adding a pair walks both lists and offers the interface language.
struct NoTerms final : PracticeCardInputs {
    LearningCourse course() const override { return LearningCourse::create("en", "en-es", "es"); }
    // An empty deck lets the home page build its practice card without any stored words.
    std::vector<WordRef> deck() const override { return {}; }
    FlashcardLearningPreferences preferences() const override { return {}; }
};

// Adds what the real home page needs to the fakes of the model tests, so taps on screen still end
// in the recorded lists.
class LanguageSelectionModalScreenTest : public LanguageSelectionModelTest {
protected:
    void SetUp() override {
        LanguageSelectionModelTest::SetUp();
        test::loadClosedLoopbackEnvironment();
        // A fixed time in microseconds. The LL suffix keeps the product in 64 bits: 1,750,000,000
        // seconds fit into 32 bits, but times a million they make 1.75e15, which does not.
        clockPod.overrideWith(std::make_shared<ManualClock>(Instant::fromMicros(1'750'000'000LL * Instant::kMicrosPerSecond)));
        practiceCardInputsPod.overrideWith(std::make_shared<NoTerms>());
        lessonEnginePod.overrideWith(std::make_shared<test::FakeLessonEngine>());
        // The names depend on the argument, so a change of interface language is visible in the
        // lists. The lambda captures nothing and takes ui by value, which gives the coroutine its
        // own copy for as long as it runs.
        learningLanguagesPod.overrideWith([](QString ui) -> QCoro::Task<std::vector<LearningLanguage>> {
            // The endpoint names the languages in the interface language.
            const bool de = ui.startsWith(QStringLiteral("de"));
            // Any interface language other than German gets the English names, French included.
            // French is also the only entry without a group.
            co_return LanguagesService::buildFromPublicLanguages(
                {{"en-US", de ? "Englisch" : "English", "English", false, std::nullopt, {"g"}},
                 {"es-ES", de ? "Spanisch" : "Spanish", "Español", false, std::nullopt, {"g"}},
                 {"de-DE", de ? "Deutsch" : "German", "Deutsch", false, std::nullopt, {"g"}},
                 {"fr-FR", de ? "Französisch" : "French", "Français", false, std::nullopt, {}}},
                ui);
        });
        testerDevicePod().markSync();  // selection on
        test::signIn(QStringLiteral("u-1"));
    }
    // Returns false instead of asserting, so that the calling test can add the harness's errors to
    // its message. The chip's presence is the sign that the home page has been built.
    bool openHome(test::ScreenHarness& h) {
        if (!h.loadRootView()) return false;
        appNavigationPod().go(QStringLiteral("/home"));
        return h.waitFor([&] { return h.find(QStringLiteral("currentPairChip")) != nullptr; });
    }
    // Returns the model of the modal on screen, or null when the chip, the modal or its model is
    // missing; callers assert on the pointer before going on.
    LanguageSelectionModel* openPicker(test::ScreenHarness& h) {
        if (!h.click(QStringLiteral("currentPairChip"))) return nullptr;
        if (!h.waitFor([&] { return h.find(QStringLiteral("languageSelectionModal")) != nullptr; })) return nullptr;
        auto* m = h.find(QStringLiteral("languageSelectionModal"))->property("model").value<LanguageSelectionModel*>();
        // Replaces whatever the modal loaded with three known courses, so the row names the tests
        // click do not depend on stored data.
        if (m) m->showCourses({course("en-US", "es-ES"), course("de-DE", "fr-FR"), course("en-GB", "es-ES")});
        // Clicks and grabs go by position, so the panel has to be at rest before a test uses it.
        h.waitForAnimations();  // the panel slides in
        return m;
    }
};

TEST_F(LanguageSelectionModalScreenTest, TheChipShowsAnEmptyFlagUntilTheFirstCourseExists) {
    // The user's courses come from a database of this test's own.
    QDir().mkpath(path("docs"));
    auto database = std::make_shared<IsarService>([folder = path("docs")] { return folder; });
    database->setCollections(isarCollections());
    // The database is put in place and initialised before the harness loads the root view, so the
    // home page reads this empty one from the start.
    isarServicePod.overrideWith(database);
    test::runTask(database->init());
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    // Finds the flag anew on each call and holds no pointer, so it still works in a repeated wait
    // if the chip is rebuilt.
    const auto shownLocale = [&] { return h.find(QStringLiteral("currentPairChipFlag"))->property("locale").toString(); };
    ASSERT_TRUE(activeCoursesProvider.get()->courses().empty());
    // The fake actions do report a current pair, en-US to es-ES; the chip must follow the stored
    // courses and show nothing while there are none.
    EXPECT_EQ(shownLocale(), QString()) << "no course yet: no flag of a default pair";
    h.savePng(QStringLiteral("current_pair_chip_without_course"));
    auto adding = learningCoursesServiceProvider().ensureCourse(LanguagePair::fromLanguageCodes("en-US", "es-ES"));
    (void)test::runTask(std::move(adding));
    // The flag is that of the learned language, en-US, and not of the spoken es-ES.
    EXPECT_TRUE(h.waitFor([&] { return shownLocale() == QStringLiteral("en-US"); })) << shownLocale().toStdString();
}

TEST_F(LanguageSelectionModalScreenTest, AddingAPairOffersTheInterfaceLanguageAndAsksForAnExistingPair) {
    // Learned language first, spoken second: the very pair that the two list steps below put
    // together.
    actions->existing = {LanguagePair::fromLanguageCodes("en-US", "de-DE")};
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(openPicker(h));
    EXPECT_EQ(h.text(QStringLiteral("languageSelectionTitle")), QStringLiteral("Learn"));
    ASSERT_TRUE(h.click(QStringLiteral("languageSelectionAdd")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageRow_en-US")) != nullptr; }));
    ASSERT_TRUE(h.click(QStringLiteral("languageRow_en-US")));
    ASSERT_TRUE(h.click(QStringLiteral("languagesNextButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languagesTranslationScreen")) != nullptr; }));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageRow_de-DE")) != nullptr; }));
    // Kept for two purposes: to limit lookups to this page, and to check later that the language
    // change left the same item in place.
    QQuickItem* page = h.find(QStringLiteral("languagesTranslationScreen"));
    // The item of that name on this page (the first step's page lies below it).
    const auto onPage = [&](const char* name) -> QQuickItem* {
        // Item names repeat across the stacked pages, so each match is followed up through its
        // parents until this page is met. A match on the lower page runs out of parents and is
        // skipped; with no match left the result is null.
        for (QQuickItem* item : h.findAll(QString::fromLatin1(name)))
            for (QQuickItem* p = item; p; p = p->parentItem())
                if (p == page) return item;
        return nullptr;
    };
    ASSERT_TRUE(h.click(onPage("languagesSearch")));
    // German matches through its own name, "Deutsch", although the row reads "German" in the
    // English interface.
    h.type(QStringLiteral("deu"));
    // Asked of this page only, since the list of the first step still holds its Spanish row.
    ASSERT_TRUE(h.waitFor([&] { return onPage("languageRow_es-ES") == nullptr; }));  // the search narrows the list
    ASSERT_TRUE(h.click(onPage("languageRow_de-DE")));
    // Choosing German in an English interface offers German before Next is pressed.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("uiLanguageOfferSheet")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("uiLanguageOfferTitle")), QStringLiteral("Switch the app to Deutsch?"));
    ASSERT_TRUE(h.click(QStringLiteral("uiLanguageOfferSwitch")));
    ASSERT_TRUE(h.waitFor([&] { return i18nServicePod().currentLocale().tag() == QStringLiteral("de-DE"); }));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("uiLanguageOfferSheet")) == nullptr; }));
    // The same page in German: the typed search and the choice stay, the names follow.
    ASSERT_TRUE(h.waitFor([&] { return h.text(QStringLiteral("languagesTitle")) == QStringLiteral("Ich spreche"); }));
    // Compares pointers. value(0) gives null rather than failing when nothing is found, so a
    // vanished page shows up as a mismatch.
    EXPECT_EQ(h.findAll(QStringLiteral("languagesTranslationScreen")).value(0), page) << "the page is not made again";
    EXPECT_EQ(onPage("languagesSearch")->property("text").toString(), QStringLiteral("deu"));
    // Both lists name the languages in German now (the catalogue of the new interface language).
    ASSERT_TRUE(h.waitFor([&] {
        const auto rows = h.findAll(QStringLiteral("languageRow_de-DE"));
        // The count of two stands for one row in each step's list. It has to be checked first,
        // because all_of is true for an empty range and would let the wait end while no row
        // exists.
        return rows.size() == 2 && std::all_of(rows.begin(), rows.end(), [](QQuickItem* r) {
                   return r->property("name").toString() == QStringLiteral("Deutsch");
               });
    }));
    EXPECT_TRUE(onPage("languageRadio_de-DE")->property("selected").toBool()) << "the choice stays, no second tap";
    EXPECT_EQ(h.find(QStringLiteral("uiLanguageOfferSheet")), nullptr);
    ASSERT_TRUE(h.find(QStringLiteral("languagesNextButton")));
    EXPECT_EQ(h.find(QStringLiteral("languagesNextButton"))->property("label").toString(), QStringLiteral("Weiter"));
    h.savePng(QStringLiteral("languages_translation_chosen"));

    // The user has the pair already: asked, not added; confirming makes it current and goes home.
    ASSERT_TRUE(h.click(QStringLiteral("languagesNextButton")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmationModal")) != nullptr; }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("language_pair_exists_confirm"));
    ASSERT_TRUE(h.click(QStringLiteral("confirmButton")));
    ASSERT_TRUE(h.waitFor([&] { return appNavigationPod().currentLocation() == QStringLiteral("/home"); }));
    // Only home is left in the stack: the picker, both list pages and the confirmation are gone.
    EXPECT_EQ(appNavigationPod().rootStackNames().size(), 1) << appNavigationPod().rootStackNames().join(",").toStdString();
    EXPECT_TRUE(actions->added.empty());
    // The existing pair goes through setCurrentLanguagePair once, and nothing is added.
    EXPECT_EQ(actions->setCurrent, std::vector<LanguagePair>{LanguagePair::fromLanguageCodes("en-US", "de-DE")});
}

TEST_F(LanguageSelectionModalScreenTest, AnAcceptedOfferSwitchesTheInterfaceAndTheModalStillCloses) {
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    // Remembered before the picker opens, to show at the end that home was kept and not built a
    // second time by the language change.
    QQuickItem* home = h.find(QStringLiteral("page_home"));
    ASSERT_TRUE(openPicker(h));
    // The German course in a French-speaking row: French is offered.
    ASSERT_TRUE(h.click(QStringLiteral("courseRowTap_de_fr-FR")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("uiLanguageOfferSheet")) != nullptr; }));
    ASSERT_TRUE(h.click(QStringLiteral("uiLanguageOfferSwitch")));
    ASSERT_TRUE(h.waitFor([&] { return i18nServicePod().currentLocale().tag() == QStringLiteral("fr-FR"); }));
    // The model here keeps its normal closing delay, unlike in the model tests, hence the generous
    // limit.
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageSelectionModal")) == nullptr; }, 20000))
        << "the modal closes after its delay";
    EXPECT_EQ(actions->madeCurrent, std::vector<QString>{course("de-DE", "fr-FR").courseKeyValue()});
    EXPECT_EQ(h.find(QStringLiteral("page_home")), home) << "the page below is kept";
}

TEST_F(LanguageSelectionModalScreenTest, GermanPickerAndRemoval) {
    // Set before the harness loads anything, so the home page and the picker are built in German
    // from the start.
    interfaceIn("de-DE");
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(openPicker(h));
    EXPECT_EQ(h.text(QStringLiteral("courseLabel_en-GB_es-ES")), QStringLiteral("Englisch (vereinigtes königreich)"));
    EXPECT_EQ(h.text(QStringLiteral("courseSentence_de_fr-FR")), QStringLiteral("Deine Sprache: Französisch"));
    EXPECT_TRUE(h.find(QStringLiteral("courseRadio_en-US_es-ES"))->property("selected").toBool());
    h.savePng(QStringLiteral("language_pair_modal_de"));

    // Dragging the row to the left uncovers its delete area, which the next step clicks.
    ASSERT_TRUE(h.dragHorizontally(QStringLiteral("courseRow_en-GB_es-ES"), -300, 10, 300));
    ASSERT_TRUE(h.click(QStringLiteral("slidableDeleteTapArea")));
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("confirmationModal")) != nullptr; }));
    h.waitForAnimations();
    h.savePng(QStringLiteral("language_pair_remove_confirm"));
    ASSERT_TRUE(h.click(QStringLiteral("confirmButton")));
    ASSERT_TRUE(h.waitFor([&] { return !actions->removed.empty(); }));
    // The removed pair is the British one that was dragged, not the current American one that
    // shares its translation.
    EXPECT_EQ(actions->removed.front(), LanguagePair::fromLanguageCodes("en-GB", "es-ES"));

    // The close cross: the panel slides out and the modal leaves after its delay.
    ASSERT_TRUE(h.click(QStringLiteral("languageSelectionClose")));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("languageSelectionModal")) == nullptr; }, 5000));
}

// The panel casts the shared elevation-2 shadow below its rounded bottom: darker just under
// its edge than further down.
TEST_F(LanguageSelectionModalScreenTest, ThePanelCastsItsShadow) {
    test::ScreenHarness h;
    ASSERT_TRUE(openHome(h)) << h.lastErrors().toStdString();
    ASSERT_TRUE(openPicker(h));
    auto* panel = h.find(QStringLiteral("languageSelectionPanel"));
    ASSERT_TRUE(panel);
    const QImage shot = h.grab();
    // Image pixels per scene unit: a grab 800 pixels wide of a root 400 wide gives 2, and a point
    // 3 units below the panel then lies 6 pixels below it in the image.
    const qreal ratio = shot.width() / h.root()->width();
    const auto lightness = [&](double below) {
        // Samples under the middle of the bottom edge, away from the rounded corners. The point is
        // mapped to the scene first and scaled afterwards, because the ratio applies to scene
        // coordinates.
        const QPointF p = panel->mapToScene(QPointF(panel->width() / 2, panel->height() + below)) * ratio;
        return QColor(shot.pixel(p.toPoint())).lightness();
    };
    // Lightness runs from 0 for black to 255 for white, so the smaller value near the edge is the
    // darker one.
    EXPECT_LT(lightness(3), lightness(30)) << "the shadow under the panel";
    h.savePng(QStringLiteral("language_pair_modal_shadow"));
}

}  // namespace
}  // namespace tavirol
