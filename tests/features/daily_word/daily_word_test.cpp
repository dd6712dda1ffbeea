// The word of the day: reading the backend's answer, one request per showing, adding the
// word (saved, listed, toasts, no double add) and the card on screen.
#include "core/navigation/app_navigation.h"
#include "features/daily_word/daily_word_view_model.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "support/run_task.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <set>

namespace tavirol {
namespace {

using test::runTask;

DictionarySenseDetailsResponse answer(std::int64_t senseId, const QString& lemma, std::vector<QString> translations) {
    DictionarySenseDetailsResponse a;
    a.lemma = lemma;
    a.pos = QStringLiteral("noun");
    a.prefix = QStringLiteral(" el ");
    a.sense.id = senseId;
    a.sense.text = QStringLiteral(" a small animal ");
    a.sense.lexemeTranslations = std::move(translations);
    a.sense.transcriptions = {{QStringLiteral("latin"), QStringLiteral(" gato ")}};
    return a;
}

TEST(DailyWordServiceTest, ReadsTheAnswerOrGivesNone) {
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

class FakeDailyWordService final : public DailyWordService {
public:
    int requests = 0;
    std::optional<ExploreCollectionWordViewData> word;
    QCoro::Task<std::optional<ExploreCollectionWordViewData>> getDailyWord() override {
        ++requests;
        co_return std::as_const(word);
    }
};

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
    std::set<std::int64_t> senses;
    std::vector<TermInformation> saved;
    QStringList lists;
    bool failSave = false;
    bool hasSense(std::int64_t id) override { return senses.contains(id); }
    QCoro::Task<std::int64_t> save(TermInformation info) override {
        if (failSave) throw AppError(QStringLiteral("User not found"));
        saved.push_back(info);
        senses.insert(*info.dictionarySenseId);
        co_return 100 + static_cast<std::int64_t>(saved.size());
    }
    QCoro::Task<void> addToList(std::int64_t id, QString name) override {
        lists << QString::number(id) + " " + name;
        co_return;
    }
};

class DailyWordViewModelTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The profile behind the current language pair builds the API clients, which read
        // their addresses from the environment; none of them is reached here.
        test::loadClosedLoopbackEnvironment();
        service = std::make_shared<FakeDailyWordService>();
        resolver = std::make_shared<FakeResolver>();
        deck = std::make_shared<FakeDeck>();
        dailyWordServicePod.overrideWith(service);
        senseTermResolverPod.overrideWith(resolver);
        dailyWordDeckPod.overrideWith(deck);
        ExploreCollectionWordViewData w;
        w.senseId = 7;
        w.text = QStringLiteral("gato");
        w.translation = QStringLiteral("cat");
        w.prefix = QStringLiteral("el");
        w.transcription = QStringLiteral("ˈɡato");
        service->word = w;
        TermInformation info;
        info.text = QStringLiteral("gato");
        info.translation = QStringLiteral("cat");
        resolver->result = info;
    }
    std::shared_ptr<FakeDailyWordService> service;
    std::shared_ptr<FakeResolver> resolver;
    std::shared_ptr<FakeDeck> deck;
};

TEST_F(DailyWordViewModelTest, EveryShowingAsksAgain) {
    {
        DailyWordViewModel first;
        ASSERT_TRUE(test::waitUntil([&] { return first.status() == "word"; }));
        EXPECT_EQ(first.text(), "gato");
    }
    DailyWordViewModel second;
    ASSERT_TRUE(test::waitUntil([&] { return second.status() == "word"; }));
    EXPECT_EQ(service->requests, 2);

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
    const QString title = i18nServicePod().translate(QStringLiteral("explore_pages.wordOfTheDay.title"));
    EXPECT_EQ(deck->lists, QStringList{"101 " + title});
    EXPECT_EQ(toastServicePod().kind(), "success");
    EXPECT_TRUE(vm.inDeck());
    EXPECT_FALSE(vm.adding());

    runTask(vm.add());  // already in the deck
    EXPECT_EQ(deck->saved.size(), 1u);
    EXPECT_EQ(toastServicePod().kind(), "info");
    EXPECT_EQ(toastServicePod().text(), i18nServicePod().translate(QStringLiteral("explore_pages.wordAlreadyAdded.title")));
}

TEST_F(DailyWordViewModelTest, FailuresEndInTheErrorToast) {
    const struct {
        bool resolves;
        bool saveFails;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        if (!c.resolves) resolver->result.reset();
        deck->failSave = c.saveFails;
        DailyWordViewModel vm;
        ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "word"; }));
        toastServicePod().dismiss();
        runTask(vm.add());
        EXPECT_TRUE(deck->saved.empty());
        EXPECT_EQ(toastServicePod().kind(), "error") << c.resolves;
        EXPECT_FALSE(vm.adding());
        resolver->result = TermInformation{};
    }
}

TEST_F(DailyWordViewModelTest, TheWordOpensInTheTermSheetWithItsSenseOrItsText) {
    appNavigationPod().setTransitionScale(0);
    appNavigationPod().ensureStarted();
    // Each opening puts one sheet on the root navigator.
    const auto sheets = [] { return appNavigationPod().rootStack().size(); };
    TermSheetSenseDetails details;
    // Resolved from its sense, and also when the sense gives nothing (a lookup of the text).
    for (const bool resolved : {true, false}) {
        SCOPED_TRACE(resolved ? "resolved" : "by its text");
        if (!resolved) resolver->result.reset();
        const auto before = sheets();
        details.open(*service->word, LanguagePair::defaultPair());
        EXPECT_TRUE(test::waitUntil([&] { return sheets() == before + 1; }))
            << appNavigationPod().rootStackNames().join(QLatin1Char(',')).toStdString();
    }
}

class DailyWordCardScreenTest : public DailyWordViewModelTest {};

TEST_F(DailyWordCardScreenTest, ShowsTheWordAndItsAddButton) {
    test::ScreenHarness h;
    ASSERT_TRUE(h.loadQml(R"(
import QtQuick
import Tavirol
Rectangle {
    color: Theme.pageBackground
    DailyWord { x: 16; y: 24; width: parent.width - 32 }
})")) << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("dailyWordCard")) != nullptr; }));
    EXPECT_EQ(h.text(QStringLiteral("dailyWordText")), "el gato");
    EXPECT_EQ(h.text(QStringLiteral("dailyWordTranslation")), "cat");
    EXPECT_NE(h.find(QStringLiteral("dailyWordAdd")), nullptr);
    h.savePng(QStringLiteral("daily_word_card"));
    ASSERT_TRUE(h.click(QStringLiteral("dailyWordAdd")));
    EXPECT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("dailyWordInDeck")) != nullptr; }));
    EXPECT_EQ(deck->saved.size(), 1u);
}

}  // namespace
}  // namespace tavirol
