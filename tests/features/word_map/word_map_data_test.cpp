// The word-lands map's lenient reader and its repository: the day-long file cache, the
// background refresh, empty maps, damaged cache files and the file name of a pair.
#include "base/time/clock.h"
#include "features/word_map/data/word_map_repository.h"
#include "support/log_text.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"
#include "word_map_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

TEST(WordMapDataTest, ReadsLenientlyWithTheDefaultsOfEachField) {
    const Json j = Json::parse(R"({
        "language_code": "  en-US ",
        "levels": ["Core", 7, " A1 "],
        "lands": ["not an object", {"code": "people", "level_radii": [600, "x", 1000.5]}],
        "regions": [{"collection_id": 12.9, "word_count": -3.7, "title": 5}, {"collection_id": 12, "title": "later"}],
        "words": [{"sense_id": "42", "collection_id": 12, "x": "1", "y": 2.5, "text": " Haus "}],
        "links": [{"source_sense_id": 1, "target_sense_id": 2, "kind": "Opposite"},
                  {"source_sense_id": 1, "target_sense_id": 3, "kind": "opposite"},
                  {"source_sense_id": 1, "target_sense_id": 4, "kind": " opposite"}],
        "core_radius": "big"
    })");
    const WordMapData map = WordMapData::fromJson(j);
    EXPECT_EQ(map.languageCode(), "en-US");
    EXPECT_EQ(map.radius(), 1000);
    EXPECT_EQ(map.coreRadius(), 0);
    // The 7 becomes an empty text instead of being dropped, which keeps A1 at index 2. level_radii
    // treats its "x" the same way and gives 0.
    EXPECT_EQ(map.levels(), QStringList({"Core", "", "A1"}));
    ASSERT_EQ(map.lands().size(), 2u);
    EXPECT_EQ(map.lands()[0], WordMapLand{});
    EXPECT_EQ(map.lands()[1].levelRadii, (std::vector<double>{600, 0, 1000.5}));
    ASSERT_EQ(map.regions().size(), 2u);
    // Numbers are cut towards zero: 12.9 gives 12 and -3.7 gives -3, where rounding would give 13
    // and -4.
    EXPECT_EQ(map.regions()[0].collectionId, 12);
    EXPECT_EQ(map.regions()[0].wordCount, -3);
    EXPECT_EQ(map.regions()[0].title, "");
    ASSERT_NE(map.regionById(12), nullptr);
    // Both regions now have id 12. The list keeps the two, and the lookup gives the later one.
    EXPECT_EQ(map.regionById(12)->title, "later");
    // Compares addresses: the lookup points into the map's own list, so the result must not
    // outlive the map.
    EXPECT_EQ(map.landByCode("people"), &map.lands()[1]);
    ASSERT_EQ(map.words().size(), 1u);
    EXPECT_EQ(map.words()[0].senseId, 0);
    EXPECT_EQ(map.words()[0].x, 0);
    EXPECT_EQ(map.words()[0].y, 2.5);
    EXPECT_EQ(map.words()[0].text, "Haus");
    ASSERT_EQ(map.links().size(), 3u);
    // kind is matched exactly, without the trimming that texts get, so a capital or a leading
    // blank makes an ordinary link.
    EXPECT_FALSE(map.links()[0].isOpposite);
    EXPECT_TRUE(map.links()[1].isOpposite);
    EXPECT_FALSE(map.links()[2].isOpposite);
    EXPECT_FALSE(map.isEmpty());
    EXPECT_TRUE(WordMapData::fromJson(Json::object()).isEmpty());
}

class WordMapRepositoryTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        api = std::make_shared<test::FakeWordMapApi>();
        // The lambdas read the members at the moment of the call, so a later clock.set() reaches a
        // repository that is already built.
        repository = std::make_shared<WordMapRepository>(
            api, [this] { return tempPath() + "/support"; }, [this] { return clock.now(); });
    }
    WordMapKey key{"en-US", "es-ES"};
    QString file() const { return tempPath() + "/support/word_map/en-US__es-ES.json"; }
    // WriteOnly replaces what an earlier case left, and f closes on return, so the content is
    // written out before the next load. A failed ASSERT here ends this helper but not the test
    // that called it.
    void writeFile(const QByteArray& content) {
        QDir().mkpath(tempPath() + "/support/word_map");
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Json savedFile() {
        QFile f(file());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return Json::parse(f.readAll().toStdString());
    }
    ManualClock clock{Instant::fromMillis(1'700'000'000'000)};
    std::shared_ptr<test::FakeWordMapApi> api;
    std::shared_ptr<WordMapRepository> repository;
};

TEST_F(WordMapRepositoryTest, AFetchedMapIsSavedAsSentAndServedFromTheFileForADay) {
    const WordMapDataRef first = test::runTask(repository->load(key));
    EXPECT_EQ(api->calls, 1);
    EXPECT_EQ(api->lastLanguage, "en-US");
    EXPECT_EQ(api->lastTranslation, "es-ES");
    EXPECT_EQ(first->words().size(), 15u);
    const Json saved = savedFile();
    EXPECT_EQ(saved["saved_at"], clock.now().millis());
    EXPECT_EQ(saved["map"], api->answer);

    // Age by age: (how long after saving, whether the load asks the backend again).
    const struct { std::int64_t micros; bool refreshes; } cases[] = {
        {23 * Instant::kMicrosPerHour + 59 * Instant::kMicrosPerMinute, false},
        {Instant::kMicrosPerDay - 1, false},
        {Instant::kMicrosPerDay, true},
        {-4 * Instant::kMicrosPerMinute, false},  // a clock set back a little
        {-6 * Instant::kMicrosPerMinute, true},   // saved "in the future": not trusted
    };
    // Fixed before the loop, since clock moves in each round and the ages must count from one
    // instant. The file is written anew in each round because a refresh may have saved a newer
    // time.
    const Instant savedAt = clock.now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.micros);
        writeFile(QByteArray::fromStdString(Json({{"saved_at", savedAt.millis()}, {"map", api->answer}}).dump()));
        clock.set(savedAt.addMicros(c.micros));
        const int before = api->calls;
        const WordMapDataRef cached = test::runTask(repository->load(key));
        EXPECT_EQ(*cached, *first);
        // The border is one day exactly: one microsecond less makes no call, the full day makes
        // one.
        EXPECT_EQ(api->calls - before, c.refreshes ? 1 : 0);
    }
}

TEST_F(WordMapRepositoryTest, AFailingBackgroundRefreshKeepsTheOldFile) {
    // 5 ms after the epoch is far more than a day before the test clock, so the load has to try a
    // refresh.
    writeFile(QByteArray::fromStdString(Json({{"saved_at", 5}, {"map", api->answer}}).dump()));
    api->fail = true;
    const WordMapDataRef cached = test::runTask(repository->load(key));
    EXPECT_FALSE(cached->isEmpty());
    EXPECT_EQ(api->calls, 1);
    // The one call failed, yet the load gave the old map and saved_at is still 5: the failure
    // neither reaches the caller nor touches the file.
    EXPECT_EQ(savedFile()["saved_at"], 5);
}

TEST_F(WordMapRepositoryTest, AnEmptyMapIsReturnedButNeverSaved) {
    api->answer["words"] = Json::array();
    const WordMapDataRef map = test::runTask(repository->load(key));
    EXPECT_TRUE(map->isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_FALSE(QFileInfo::exists(tempPath() + "/support/word_map"));
}

TEST_F(WordMapRepositoryTest, DamagedOrUselessCacheFilesAreIgnoredAndTheMapFetched) {
    Json emptyWords = api->answer;
    emptyWords["words"] = Json::array();
    // From broken syntax to finer damage: a wrong outer shape, a map that is a text, a map without
    // words, and a time that is no number.
    const QByteArray contents[] = {
        "not json",
        "[1, 2]",
        QByteArray::fromStdString(Json({{"saved_at", 1}, {"map", "text"}}).dump()),
        QByteArray::fromStdString(Json({{"saved_at", 1}, {"map", emptyWords}}).dump()),
        QByteArray::fromStdString(Json({{"saved_at", "yesterday"}, {"map", api->answer}}).dump()),
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content.left(60).toStdString());
        writeFile(content);
        const int before = api->calls;
        const WordMapDataRef map = test::runTask(repository->load(key));
        EXPECT_EQ(api->calls - before, 1);
        EXPECT_FALSE(map->isEmpty());
        EXPECT_EQ(savedFile()["map"], api->answer);
    }
    EXPECT_TRUE(test::logText().contains("Could not read the saved word map"));
}

TEST_F(WordMapRepositoryTest, AFailedFetchReachesTheCallerAndIsLogged) {
    api->fail = true;
    EXPECT_THROW(test::runTask(repository->load(key)), AppError);
    EXPECT_TRUE(test::logText().contains("Could not load the word map"));
    api->fail = false;
    // Lenient reading has a limit: an answer that is an array and not an object fails as a whole.
    api->answer = Json::array();
    EXPECT_THROW(test::runTask(repository->refresh(key)), std::exception);
}

TEST_F(WordMapRepositoryTest, PairNamesKeepOnlySafeCharacters) {
    // A replaced character becomes one underscore: "../x" gives ___x, "ü/" gives __, and the two
    // halves are joined by another __. The ü counts as one character, not as its two UTF-8 bytes.
    const struct { const char* language; const char* translation; const char* name; } cases[] = {
        {"en-US", "es-ES", "en-US__es-ES"},
        {"zh Hans", "pt.BR", "zh_Hans__pt_BR"},
        {"../x", "ü/", "___x____"},
    };
    for (const auto& c : cases) EXPECT_EQ(WordMapRepository::pairName({c.language, c.translation}), c.name);
    EXPECT_EQ(repository->cacheFile(key), tempPath() + "/support/word_map/en-US__es-ES.json");
}

TEST_F(WordMapRepositoryTest, TheProviderLoadsEachPairOnceAndKeepsAFailure) {
    wordMapRepositoryProvider.overrideWith(repository);
    api->fail = true;
    (void)wordMapProvider(key);
    // The wait calls wordMapProvider(key) again and again, so the single backend call counted
    // below shows that one load serves repeated reads.
    ASSERT_TRUE(test::waitUntil([&] { return wordMapProvider(key).hasError(); }));
    api->fail = false;
    (void)wordMapProvider(key);
    // Runs queued events, so that a retry, if the provider had started one, could show as a second
    // call or a cleared error.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wordMapProvider(key).hasError());
    EXPECT_EQ(api->calls, 1);
    // Another pair has an entry of its own: it loads although the first pair still holds its
    // error, and brings the calls to 2.
    const WordMapKey other{"de-DE", "en-US"};
    ASSERT_TRUE(test::waitUntil([&] { return wordMapProvider(other).value.has_value(); }));
    EXPECT_EQ(api->calls, 2);
}

}  // namespace
}  // namespace tavirol
