// The word of the day: reading the backend's answer, one request per showing, adding the
// word (saved, listed, toasts, no double add) and the card on screen.
#include "core/navigation/app_navigation.h"
#include "features/daily_word/daily_word_view_model.h"
#include "features/explore/explore_sense_details.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/repository_test_base.h"
#include "shared/services/user_preference_service.h"
#include "support/fake_text_to_speech.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <set>

namespace tavirol {
namespace {

using test::runTask;

// Runs the daily word feature against fakes: one test feeds backend answers straight to
// mapDailyWord, the others drive DailyWordViewModel and the QML card. The fixture places a fake
// word service, resolver, deck and speech behind the pods before a view model exists, and the
// tests alter those shared fakes and read back what they recorded. An add goes from the view model
// through the resolver to the deck's save and list calls, and ends in a toast, with a sound on
// success. A view model starts loading when constructed, so tests wait for its status first.
DictionarySenseDetailsResponse answer(std::int64_t senseId, const QString& lemma, std::vector<QString> translations) {
    DictionarySenseDetailsResponse a;
    a.lemma = lemma;
    a.pos = QStringLiteral("noun");
    // The spaces around the prefix, sense text and transcription give the mapping something to
    // trim: " el " has to come out as "el".
    a.prefix = QStringLiteral(" el ");
    a.sense.id = senseId;
    a.sense.text = QStringLiteral(" a small animal ");
    a.sense.lexemeTranslations = std::move(translations);
    a.sense.transcriptions = {{QStringLiteral("latin"), QStringLiteral(" gato ")}};
    return a;
}

TEST(DailyWordServiceTest, ReadsTheAnswerOrGivesNone) {
    // An id of 0 or -1, or a lemma of spaces only, gives no word, while an empty translation list
    // still gives one with an empty translation. Of several translations the first counts, so "
    // cat " and "tomcat" give "cat".
    const struct {
        DictionarySenseDetailsResponse answer;
        bool shown;
        const char* translation;
    } cases[] = {
        {answer(7, " gato ", {" cat ", "tomcat"}), true, "cat"},
        {answer(7, "gato", {}), true, ""},
        {answer(0, "gato", {"cat"}), false, ""},
        {answer(-1, "gato", {"cat"}), false, ""},
        {answer(7, "   ", {"cat"}), false, ""},
    };
    for (const auto& c : cases) {
        const auto word = DailyWordService::mapDailyWord(c.answer);
        // Being an assert, a mismatch ends the test here, so the checks below never read an empty
        // optional. The message runs id and lemma together, as in "0gato".
        ASSERT_EQ(word.has_value(), c.shown) << c.answer.sense.id << c.answer.lemma.toStdString();
        if (!word) continue;
        EXPECT_EQ(word->text, "gato");
        EXPECT_EQ(word->translation, c.translation);
        EXPECT_EQ(word->prefix, "el");
        EXPECT_EQ(word->transliteration, "gato");
        EXPECT_EQ(word->definition, "a small animal");
        EXPECT_EQ(word->lexicalCategory, TermLexicalCategory::noun);
    }
}

// Counts the requests and answers with whatever word holds at that moment; an empty optional
// stands for a day without a word.
class FakeDailyWordService final : public DailyWordService {
public:
    int requests = 0;
    std::optional<ExploreCollectionWordViewData> word;
    QCoro::Task<std::optional<ExploreCollectionWordViewData>> getDailyWord() override {
        ++requests;
        // The const view makes the result a copy. Moving from the member would leave later
        // requests with an emptied word.
        co_return std::as_const(word);
    }
};

// Ignores its arguments and gives the same result to every call. An empty result makes the view
// model's add end in the error toast.
class FakeResolver final : public SenseTermResolver {
public:
    std::optional<TermInformation> result;
    QCoro::Task<std::optional<TermInformation>> resolveFromSense(LanguagePair, std::int64_t, QString, QString,
                                                                 TermLexicalCategory) override {
        co_return std::as_const(result);
    }
};

class FakeDeck final : public DailyWordDeck {
public:
    // Read by hasSense and filled by save, so a word once saved counts as in the deck. A test may
    // insert an id itself to start from that state.
    std::set<std::int64_t> senses;
    std::vector<TermInformation> saved;
    QStringList lists;
    bool failSave = false;
    bool hasSense(std::int64_t id) override { return senses.contains(id); }
    QCoro::Task<std::int64_t> save(TermInformation info) override {
        // Throws before anything is recorded, so a failed save leaves both saved and senses as
        // they were.
        if (failSave) throw AppError(QStringLiteral("User not found"));
        saved.push_back(info);
        // The id must be set by now, since an empty optional is dereferenced here. The resolver's
        // term carries none, so the view model has to fill it in before saving.
        senses.insert(*info.dictionarySenseId);
        // The size is taken after the push, so the first save returns 100 + 1 = 101.
        co_return 100 + static_cast<std::int64_t>(saved.size());
    }
    QCoro::Task<void> addToList(std::int64_t id, QString name) override {
        lists << QString::number(id) + " " + name;
        co_return;
    }
};

class DailyWordViewModelTest : public test::RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        // The profile behind the current language pair builds the API clients, which read
        // their addresses from the environment; none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        service = std::make_shared<FakeDailyWordService>();
        resolver = std::make_shared<FakeResolver>();
        deck = std::make_shared<FakeDeck>();
        // The fixture and the pods share the same objects, so a test can change word, result or
        // failSave later and the view model will meet the change.
        dailyWordServicePod.overrideWith(service);
        senseTermResolverPod.overrideWith(resolver);
        dailyWordDeckPod.overrideWith(deck);
        textToSpeechPod.overrideWith(speech);
        test::signIn(QStringLiteral("u-1"));
        ExploreCollectionWordViewData w;
        w.senseId = 7;
        w.text = QStringLiteral("gato");
        w.translation = QStringLiteral("cat");
        w.prefix = QStringLiteral("el");
        w.transcription = QStringLiteral("ˈɡato");
        service->word = w;
        // Left without a dictionarySenseId, so the add test can see the word's own id 7 being put
        // there.
        TermInformation info;
        info.text = QStringLiteral("gato");
        info.translation = QStringLiteral("cat");
        resolver->result = info;
    }
    std::shared_ptr<FakeDailyWordService> service;
    std::shared_ptr<FakeResolver> resolver;
    std::shared_ptr<FakeDeck> deck;
    // Created with the fixture object, before SetUp hands it to the pod. GoogleTest builds a new
    // fixture for each test, so the sound count starts over.
    std::shared_ptr<test::FakeTextToSpeech> speech = std::make_shared<test::FakeTextToSpeech>();
};

TEST_F(DailyWordViewModelTest, EveryShowingAsksAgain) {
    {
        // The inner scope destroys this view model before the next is made, so the second request
        // cannot come from two cards being alive together.
        DailyWordViewModel first;
        ASSERT_TRUE(test::waitUntil([&] { return first.status() == "word"; }));
        EXPECT_EQ(first.text(), "gato");
    }
    DailyWordViewModel second;
    ASSERT_TRUE(test::waitUntil([&] { return second.status() == "word"; }));
    EXPECT_EQ(service->requests, 2);

    // With the service now empty, a new view model must report "none" and not fall back on the
    // word shown earlier.
    service->word.reset();
    DailyWordViewModel none;
    ASSERT_TRUE(test::waitUntil([&] { return none.status() == "none"; }));
}

TEST_F(DailyWordViewModelTest, AddingSavesIntoTheListNamedByTheTitleOnce) {
    DailyWordViewModel vm;
    ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "word"; }));
    EXPECT_FALSE(vm.inDeck());
    runTask(vm.add());
    ASSERT_EQ(deck->saved.size(), 1u);
    EXPECT_EQ(deck->saved[0].dictionarySenseId, 7);  // given the word's sense when it had none
    // The list name is looked up by the same key as the title, so the check holds in whichever
    // language is active.
    const QString title = i18nServicePod().translate(QStringLiteral("explore_pages.wordOfTheDay.title"));
    // 101 is what the fake's first save returned, which shows that the list entry uses the saved
    // word's id and not the sense id 7.
    EXPECT_EQ(deck->lists, QStringList{"101 " + title});
    EXPECT_EQ(toastServicePod().kind(), "success");
    EXPECT_EQ(speech->wordAddedSounds, 1);
    EXPECT_TRUE(vm.inDeck());
    EXPECT_EQ(vm.pickState(), "have");
    EXPECT_FALSE(vm.adding());

    runTask(vm.add());  // already in the deck
    // The first save put sense 7 into the deck, so the second add must stop before saving again.
    EXPECT_EQ(deck->saved.size(), 1u);
    EXPECT_EQ(speech->wordAddedSounds, 1) << "no sound without an addition";
    EXPECT_EQ(toastServicePod().kind(), "info");
    EXPECT_EQ(toastServicePod().text(), i18nServicePod().translate(QStringLiteral("explore_pages.wordAlreadyAdded.title")));
}

TEST_F(DailyWordViewModelTest, FailuresEndInTheErrorToast) {
    // The first row fails because the sense resolves to nothing, the second because the save
    // throws after a successful resolve.
    const struct {
        bool resolves;
        bool saveFails;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        if (!c.resolves) resolver->result.reset();
        deck->failSave = c.saveFails;
        DailyWordViewModel vm;
        ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "word"; }));
        // Clears the toast left by the previous row, so the error seen below can only come from
        // this add.
        toastServicePod().dismiss();
        runTask(vm.add());
        EXPECT_TRUE(deck->saved.empty());
        EXPECT_EQ(toastServicePod().kind(), "error") << c.resolves;
        EXPECT_EQ(speech->wordAddedSounds, 0) << c.resolves;
        EXPECT_FALSE(vm.adding());
        // Gives the next row a term again. Without it the resolver would still be empty, and the
        // second row would fail there without ever reaching the throwing save.
        resolver->result = TermInformation{};
    }
}

TEST_F(DailyWordViewModelTest, ATapOpensTheSenseDetailsOfTheWord) {
    // A scale of zero takes the time out of page transitions, so the stack can be checked without
    // waiting for an animation.
    appNavigationPod().setTransitionScale(0);
    appNavigationPod().ensureStarted();
    DailyWordViewModel vm;
    ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "word"; }));
    // The size is compared with its earlier value, so the test does not depend on how many pages
    // the app starts with.
    const auto before = appNavigationPod().rootStack().size();
    vm.openDetails();
    ASSERT_TRUE(test::waitUntil([&] { return appNavigationPod().rootStack().size() == before + 1; }))
        << appNavigationPod().rootStackNames().join(QLatin1Char(',')).toStdString();
    const PageEntry& sheet = appNavigationPod().rootStack().back();
    EXPECT_EQ(sheet.screen.url, QUrl(QStringLiteral("qrc:/Tavirol/features/explore/ExploreSenseDetailsSheet.qml")));
    // The sheet's model travels as a plain QObject pointer inside a QVariant. The cast gives null
    // for any other type, which the next assert catches before the id is read.
    auto* details = qobject_cast<ExploreSenseDetailsViewModel*>(sheet.screen.properties.value(QStringLiteral("model")).value<QObject*>());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->senseId(), 7);
}

// The card follows the word-list display choices; the sense's dictionary details are asked
// for only when it shows examples, or definitions the word itself lacks.
TEST_F(DailyWordViewModelTest, TheCardAsksTheSenseDetailsOnlyForWhatItShows) {
    int asked = 0;
    exploreWordDetailsProvider.overrideWith([&asked](ExploreWordDetailsRequest request)
                                                -> QCoro::Task<std::map<std::int64_t, TermInformation>> {
        ++asked;
        std::map<std::int64_t, TermInformation> out;
        TermInformation info;
        info.definition = QStringLiteral("a small pet");
        info.example = QStringLiteral("El gato duerme.");
        // Every requested id gets the same details, both definition and example, so a line missing
        // from the card was left out by the display choice.
        for (auto id : request.senseIds) out.emplace(id, info);
        co_return out;
    });
    // In the third row the definition is on and the word has none, so one request brings "a small
    // pet". In the fourth only examples are on: the details are fetched, yet the word's "a feline"
    // stays hidden.
    struct Case {
        const char* name;
        bool definition, example;
        const char* wordDefinition;
        bool asks;
        const char* shownDefinition;
        const char* shownExample;
    };
    const Case cases[] = {
        {"neither", false, false, "", false, "", ""},
        {"a definition the word has", true, false, "a feline", false, "a feline", ""},
        {"a definition the word lacks", true, false, "", true, "a small pet", ""},
        {"examples", false, true, "a feline", true, "", "El gato duerme."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both choices are written before the view model is built, and both on each pass, so
        // nothing carries over from the previous row.
        run(userPreferencesPod().setWordCardDetailShown(WordCardDetail::definition, c.definition));
        run(userPreferencesPod().setWordCardDetailShown(WordCardDetail::example, c.example));
        service->word->definition = QString::fromUtf8(c.wordDefinition);
        asked = 0;
        DailyWordViewModel vm;
        ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "word"; }));
        EXPECT_EQ(vm.detailsRequest().has_value(), c.asks);
        if (c.asks) {
            // The details arrive after the word itself, so status "word" is not enough; either
            // line being filled means they are in.
            ASSERT_TRUE(test::waitUntil([&] { return !vm.content()->definition().isEmpty() || !vm.content()->example().isEmpty(); }));
            EXPECT_EQ(vm.detailsRequest()->senseIds, std::vector<std::int64_t>{7});
        }
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_EQ(vm.content()->text(), "gato");
        EXPECT_EQ(vm.content()->translation(), "cat");
        EXPECT_EQ(vm.content()->definition(), QString::fromUtf8(c.shownDefinition));
        EXPECT_EQ(vm.content()->example(), QString::fromUtf8(c.shownExample));
    }
}

class DailyWordCardScreenTest : public DailyWordViewModelTest {};

TEST_F(DailyWordCardScreenTest, APickableWordIsAddedAndAWordInTheDeckShowsItsTag) {
    // The name doubles as the pickState expected of the card.
    struct Case { const char* name; bool inDeck; };
    for (const Case c : {Case{"have", true}, Case{"pickable", false}}) {
        SCOPED_TRACE(c.name);
        // Both passes share one fixture, so the deck is emptied first; 7 is the sense id of the
        // fixture's word.
        deck->senses.clear();
        deck->saved.clear();
        if (c.inDeck) deck->senses.insert(7);
        test::ScreenHarness h;
        ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: Theme.pageBackground
    DailyWord { x: 16; y: 24; width: parent.width - 32 }
})")) << h.lastErrors().toStdString();
        // The item can be missing at first, so the pointer is tested before its visibility.
        ASSERT_TRUE(h.waitFor([&] { auto* card = h.find(QStringLiteral("dailyWordCard")); return card && card->isVisible(); }));
        auto* card = h.find(QStringLiteral("dailyWordCard"));
        EXPECT_EQ(card->property("pickState").toString(), QString::fromLatin1(c.name));
        ASSERT_TRUE(h.waitForAnimations());
        EXPECT_DOUBLE_EQ(card->opacity(), 1.0) << "the entrance ended";
        // The tag lives in the card's footer, which exists only while it shows.
        const auto shown = [&](const char* name) {
            auto* item = h.find(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        EXPECT_EQ(shown("wordPickInYourWords"), c.inDeck);
        EXPECT_EQ(shown("wordPickAddButton"), !c.inDeck);
        h.savePng(QString::fromLatin1(c.inDeck ? "daily_word_card_have" : "daily_word_card"));
        // A word already in the deck has no add button, so the click below is for the pickable
        // pass only.
        if (c.inDeck) continue;
        ASSERT_TRUE(h.click(QStringLiteral("wordPickAddButton")));
        EXPECT_TRUE(h.waitFor([&] { return shown("wordPickInYourWords") && !shown("wordPickAddButton"); }));
        EXPECT_EQ(deck->saved.size(), 1u);
        // The count is not reset between passes, so 1 also shows that the "have" pass made no
        // sound.
        EXPECT_EQ(speech->wordAddedSounds, 1);
    }
}

}  // namespace
}  // namespace tavirol
