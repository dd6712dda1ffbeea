// Sounds-like respellings: the question of a term, batching by language pair, the answers
// kept for the run and across runs. Timers run in milliseconds.
#include "features/sounds_like/sounds_like_service.h"
#include "platform/key_value_store.h"
#include "support/fake_key_value_store.h"
#include "support/log_text.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"
#include "support/utf8_text.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {


// Checks how a term becomes a normalized question, how the service gathers questions into batches
// for its backend function, and how answers are cached and saved. The service tests inject a
// coroutine that records each request, and can make it fail through a flag. An answer passes from
// that coroutine into the cache, and from there into the key-value store after the save delay. A
// second service over the same store therefore acts as a new run. An empty string means asked
// without a result, while nullopt means not known.
TEST(SoundsLikeQueryTest, BuildsTheQuestionOfATerm) {
    struct Case {
        const char* language;
        const char* reader;
        const char* text;
        const char* transcription;
        std::optional<SoundsLikeQuery> query;
    };
    // Codes lose case, blanks and region, so EN_us becomes en, yet zh_TW keeps its region as
    // zh-TW. Only the first transcription variant is used, without its brackets or slashes. A
    // blank text, an empty language or a malformed reader code gives no question.
    const std::vector<Case> cases{
        {"EN_us", "pt-BR", " dog ", "[dɔg] · [dɑg]", SoundsLikeQuery{"en", "pt", "dog", "dɔg"}},
        {"en-US", " zh_TW ", "dog", "/dɔg/ • /dɑg/", SoundsLikeQuery{"en", "zh-TW", "dog", "dɔg"}},
        {"en", "es", "dog", "", SoundsLikeQuery{"en", "es", "dog", ""}},
        {"en", "es", "   ", "x", std::nullopt},
        {"", "es", "dog", "x", std::nullopt},
        {"en", "-x", "dog", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soundsLikeQuery(s(c.language), s(c.reader), s(c.text), s(c.transcription)), c.query) << c.text;
    }
    // The fields are joined by the control character U+0001, so the blank inside the text cannot
    // be taken for a separator.
    EXPECT_EQ((SoundsLikeQuery{"en", "es", "a b", "c"}).key(), QString("en\u0001es\u0001a b\u0001c"));

    TermInformation info;
    info.language = "en-US";
    info.translationLanguage = "es-ES";
    info.text = "water";
    info.transcriptions = {{"simple_ipa", "ˈwɔːtər"}};
    EXPECT_EQ(soundsLikeQueryOf(info), (SoundsLikeQuery{"en", "es", "water", "ˈwɔːtər"}));
    EXPECT_EQ(soundsLikeQueryOf(std::nullopt), std::nullopt);
}

// The store, the request record and the fail flag belong to the fixture, so all services built in
// one test share them.
class SoundsLikeServiceTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        store = std::make_shared<FakeKeyValueStore>();
        keyValueStorePod.overrideWith(store);
    }

    // A backend that answers "<text>!" for each item, or nothing for texts starting with "-".
    std::shared_ptr<SoundsLikeService> service(SoundsLikeSettings settings = {.batchMs = 20, .saveMs = 10}) {
        // The parameters are taken by value, so the coroutine frame holds its own copies for as
        // long as it runs.
        return std::make_shared<SoundsLikeService>(
            [this](QString language, QString reader, std::vector<RespellItem> items) -> QCoro::Task<std::vector<QString>> {
                // Recorded before the failure is thrown, so failed requests count in calls too.
                calls.push_back({language + "/" + reader, items.size()});
                if (fail) throw std::runtime_error("backend down");
                std::vector<QString> out;
                // A miss is answered with a single blank, which the service is expected to turn
                // into an empty string.
                for (const auto& i : items) out.push_back(i.text.startsWith('-') ? QString(" ") : i.text + "!");
                co_return out;
            },
            settings);
    }
    static SoundsLikeQuery q(const QString& text, const QString& reader = "es") { return {"en", reader, text, ""}; }

    std::shared_ptr<FakeKeyValueStore> store;
    std::vector<std::pair<QString, std::size_t>> calls;
    bool fail = false;
};

TEST_F(SoundsLikeServiceTest, QuestionsWithinTheBatchTimeGoOutTogetherBySlicesAndPairs) {
    auto sl = service({.batchMs = 40, .saveMs = 10});
    std::vector<SoundsLikeQuery> queries;
    // The 131 questions hold 121 different ones: 120 for en/es, which split into 50, 50 and 20,
    // and one for en/de. The ten repeats of 0 add no item, so four requests go out.
    for (int i = 0; i < 120; ++i) queries.push_back(q(QString::number(i)));
    queries.push_back(q("hola", "de"));
    for (int i = 0; i < 10; ++i) queries.push_back(q("0"));  // ten lines of one term
    sl->prefetch(queries);
    EXPECT_TRUE(calls.empty());
    // A request is recorded before its answer is stored, so the wait also looks for the last
    // answer of each pair.
    ASSERT_TRUE(waitUntil([&] { return calls.size() >= 4 && sl->peek(q("119")) && sl->peek(q("hola", "de")); }));
    EXPECT_EQ(calls, (std::vector<std::pair<QString, std::size_t>>{{"en/es", 50}, {"en/es", 50}, {"en/es", 20}, {"en/de", 1}}));
    EXPECT_EQ(sl->peek(q("119")), s("119!"));
    EXPECT_EQ(runTask(sl->spell(q("0"))), s("0!"));
    EXPECT_EQ(calls.size(), 4u);  // known: no new request
}

TEST_F(SoundsLikeServiceTest, MissesAreKeptForTheRunAndFailuresAreAskedAgain) {
    auto sl = service();
    EXPECT_EQ(sl->peek(q("-none")), std::nullopt);
    EXPECT_EQ(runTask(sl->spell(q("-none"))), s(""));
    EXPECT_EQ(sl->peek(q("-none")), s(""));
    EXPECT_EQ(runTask(sl->spell(q("-none"))), s(""));
    EXPECT_EQ(calls.size(), 1u);

    // A failure returns nullopt and is not kept. With the one request for the miss, the failed and
    // the repeated question for cat bring the count to 3.
    fail = true;
    EXPECT_EQ(runTask(sl->spell(q("cat"))), std::nullopt);
    EXPECT_TRUE(logText().contains("Getting spellings failed"));
    fail = false;
    EXPECT_EQ(runTask(sl->spell(q("cat"))), s("cat!"));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SoundsLikeServiceTest, TheOldestStoredRespellingLeavesTheCacheAndTheNextSave) {
    auto sl = service({.batchMs = 5, .saveMs = 10, .maxEntries = 5000});
    std::vector<SoundsLikeQuery> queries;
    // Numbers 0 to 5000 make 5001 entries for a cache of 5000, so exactly the first one, 0, has to
    // leave.
    for (int i = 0; i < 5001; ++i) queries.push_back(q(QString::number(i)));
    sl->prefetch(queries);
    // Every answer has come and the save after the last one has run.
    const auto savedAll = [&] {
        const auto text = store->getString(kSoundsLikeSpellingsKey);
        if (!sl->peek(q("5000")) || !text) return false;
        // Parsing without exceptions turns unreadable text into a value that is not an object, so
        // the wait simply goes on.
        const auto json = Json::parse(text->toStdString(), nullptr, false);
        return json.is_object() && json.contains(q("5000").key().toStdString());
    };
    ASSERT_TRUE(waitUntil(savedAll));
    EXPECT_EQ(sl->peek(q("0")), std::nullopt);
    EXPECT_EQ(sl->peek(q("1")), s("1!"));
    const auto saved = Json::parse(store->getString(kSoundsLikeSpellingsKey)->toStdString());
    EXPECT_EQ(saved.size(), 5000u);
    EXPECT_FALSE(saved.contains(q("0").key().toStdString()));
    EXPECT_EQ(saved.begin().key(), q("1").key().toStdString());  // cache order, oldest first

    // A new run starts from the saved respellings.
    calls.clear();
    // Built over the same store with the request record emptied, so an answer without a call can
    // only come from the saved respellings.
    auto next = service();
    EXPECT_EQ(runTask(next->spell(q("4999"))), s("4999!"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(SoundsLikeServiceTest, UnreadableSavedValuesLeaveTheCacheEmpty) {
    // An array, text that is not JSON and an object with a number as its value are all passed over
    // without a log entry. Only a failing read, tested below, is logged.
    for (const char* saved : {"[1,2]", "not json", "{\"k\": 5}"}) {
        store->values[kSoundsLikeSpellingsKey] = s(saved);
        auto sl = service();
        EXPECT_EQ(runTask(sl->spell(q("dog"))), s("dog!")) << saved;
    }
    EXPECT_FALSE(logText().contains("Reading saved spellings failed"));
    store->failReads = true;
    auto sl = service();
    EXPECT_EQ(runTask(sl->spell(q("dog"))), s("dog!"));
    EXPECT_TRUE(logText().contains("Reading saved spellings failed"));
}

TEST_F(SoundsLikeServiceTest, TheFamilyKeepsAnswersButNotFailures) {
    auto sl = service();
    soundsLikeServicePod.overrideWith(sl);
    fail = true;
    {
        // The block limits how long the question is watched. Once the watcher is gone, a failed
        // entry is dropped, while an answered one stays.
        auto watching = soundsLikePod.listen(q("cat"), [] {});
        soundsLikePod(q("cat"));
        EXPECT_TRUE(waitUntil([] { return soundsLikePod(q("cat")).hasError(); }));
    }
    EXPECT_FALSE(soundsLikePod.isCreated(q("cat")));  // released: the next watcher asks again
    fail = false;
    {
        auto watching = soundsLikePod.listen(q("cat"), [] {});
        soundsLikePod(q("cat"));
        // Waiting for a value or an error lets an unexpected failure end the wait at once and show
        // up in the comparison below.
        EXPECT_TRUE(waitUntil([] {
            const auto now = soundsLikePod(q("cat"));
            return now.value.has_value() || now.hasError();
        }));
        EXPECT_EQ(soundsLikePod(q("cat")).valueOr(""), s("cat!"));
    }
    EXPECT_TRUE(soundsLikePod.isCreated(q("cat")));
}

}  // namespace
}  // namespace tavirol::test
