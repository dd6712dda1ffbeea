// Synced settings: the canonical text, the JSON forms of the owners' values and their
// parsers, and SettingsSync over a real database against the development backend.
#include "api/user_terms/user_terms_api.h"
#include "dev_backend/dev_backend_process.h"
#include "repository_test_base.h"
#include "shared/services/words_sync/settings_sync.h"
#include "shared/services/words_sync/synced_settings.h"

namespace tavirol::test {
namespace {

// Keys are ordered by their bytes, so Z comes before z and the accented letter last. Array order
// is kept, and 1.0 does not turn into 1: the two stay different texts.
TEST(SettingsSyncCanonicalTest, KeysSortedNoBlanksNumbersKeepTheirKind) {
    struct Case {
        Json value;
        const char* expected;
    };
    const Case cases[] = {
        {Json::parse(R"({"b": 1, "a": [1.0, 0.5, "x"], "c": {"z": null, "y": true}})"),
         R"({"a":[1.0,0.5,"x"],"b":1,"c":{"y":true,"z":null}})"},
        {Json(25), "25"},
        {Json(2.0), "2.0"},
        {Json(nullptr), "null"},
        {Json::array(), "[]"},
        {Json::parse(R"({"é": 1, "z": 2, "Z": 3})"), R"({"Z":3,"z":2,"é":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsSync::canonical(c.value), QString::fromUtf8(c.expected)) << c.expected;
}

// The default lesson size is 25. Zero, a fraction or a value that is not an object leaves it
// alone, while a positive whole number is moved into the range 15 to 100: 5 becomes 15 and 500
// becomes 100.
TEST(SyncedSettingsJsonTest, LearningKeepsWhatDoesNotCountAndHoldsTheLessonSize) {
    const FlashcardLearningPreferences current;
    struct Case {
        const char* value;
        std::int64_t words;
    };
    const Case cases[] = {
        {R"({"words_per_lesson": 0})", 25},  {R"({"words_per_lesson": 2.5})", 25},
        {R"({"words_per_lesson": 30})", 30}, {R"({"words_per_lesson": 5})", 15},
        {R"({"words_per_lesson": 500})", 100}, {R"("words")", 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SyncedSettingsJson::learningFrom(Json::parse(c.value), current).sessionWordsLimit, c.words) << c.value;
    // An unknown detail is skipped without discarding the known ones beside it.
    const auto front = SyncedSettingsJson::learningFrom(Json::parse(R"({"card_front": ["picture", "nose"]})"), current);
    EXPECT_EQ(front.toggledFrontDetails, std::vector<LessonCardDetail>{LessonCardDetail::picture});
    // Fields are read independently: the malformed card_front keeps the value passed in, while
    // order from the same object is still taken.
    const auto notArray = SyncedSettingsJson::learningFrom(Json::parse(R"({"card_front": "picture", "order": "random"})"), front);
    EXPECT_EQ(notArray.toggledFrontDetails, front.toggledFrontDetails);
    EXPECT_EQ(notArray.order, FlashcardLearningOrder::random);
    // The round trip starts from the defaults, so the detail can only have come through the JSON.
    EXPECT_EQ(SyncedSettingsJson::learningFrom(SyncedSettingsJson::learning(notArray), current).toggledFrontDetails,
              front.toggledFrontDetails);
}

TEST(SyncedSettingsJsonTest, WordListListeningAndSounds) {
    const WordListPreferences list;
    // A sort text that is not known keeps the current order instead of failing.
    EXPECT_EQ(SyncedSettingsJson::wordListFrom(Json::parse(R"({"sort": "createDate.desc"})"), list).preferredSort,
              list.preferredSort);
    EXPECT_EQ(SyncedSettingsJson::wordListFrom(Json::parse(R"({"sort": "mistakesDesc"})"), list).preferredSort,
              WordIsarSortBy::mistakesDesc);

    // Repeats are limited to 10, a whole number is accepted as a pause, and a number in place of a
    // boolean is ignored. The starting value of playTerm is false, so that last case can be told
    // from a fallback to true.
    const auto listening = SyncedSettingsJson::listeningFrom(Json::parse(R"({"repeats": 99, "pause": 1, "term": 3})"),
                                                             AudioListSettings{.playTerm = false});
    EXPECT_EQ(listening.repetitionCount, 10);
    EXPECT_EQ(listening.pauseDuration, 1.0);
    EXPECT_EQ(listening.playTerm, false);
    // Unset fields are written as null and not left out, and the pause keeps its decimal form.
    EXPECT_EQ(SettingsSync::canonical(SyncedSettingsJson::listening(listening)),
              R"({"config":null,"example":null,"pause":1.0,"repeats":10,"term":false,"translation":null})");
    EXPECT_EQ(SyncedSettingsJson::listening(std::nullopt), Json(nullptr));

    UserPreference prefs;
    prefs.enableSounds = false;
    EXPECT_EQ(SettingsSync::canonical(SyncedSettingsJson::sounds(prefs)),
              R"({"effects":false,"vibration":true,"words":false})");  // effects follow words while unset
}

// Settings with values held here, one device and the backend.
class SettingsSyncTest : public RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        bindFakeClientSources();
        // The process and the test share this key file: the backend checks the tokens that the
        // test signs. The key is loaded or created before the launch, so both sides use the same
        // one.
        const QString keyFile = path("support/identity_token.key");
        const QByteArray key = IdentityTokenSigner::loadOrCreateKey(keyFile);
        backend = std::make_unique<QProcess>();
        QString port;
        // Port 0 lets the system choose a free port, and the chosen one comes back in port.
        launchDevBackend(*backend, {"--port", "0", "--data", path("backend"), "--key", keyFile}, &port);
        // A fatal assertion inside the helper returns from the helper only, so SetUp has to stop
        // by itself.
        if (HasFatalFailure()) return;
        api = std::make_shared<UserTermsApi>(std::make_shared<PublicApiService>(
            QStringLiteral("http://127.0.0.1:") + port, HttpTimeouts{5000, 5000, 15000}));
        currentUserPod().signIn(SignedInUser{.uid = QStringLiteral("u1"),
                                             .idTokens = std::make_shared<SignedTokenSource>(key, QStringLiteral("u1"))});
    }
    void TearDown() override {
        api.reset();
        if (backend) {
            backend->terminate();
            // A process that ignores the request to end is killed after five seconds, so it cannot
            // stay behind after the test.
            if (!backend->waitForFinished(5000)) backend->kill();
        }
        RepositoryTest::TearDown();
    }

    // Builds a setting whose owner is simply an entry in values. It also resets that entry to the
    // default, so a test has to change values after make(), not before.
    SyncedSettingDefinition held(const char* name, Json defaultValue, bool mergeable = false) {
        SyncedSettingDefinition d;
        d.name = QString::fromUtf8(name);
        d.read = [this, name = std::string(name)](QString) -> QCoro::Task<SyncedSettingValue> {
            // No value means that the owner cannot be read now, which differs from a setting whose
            // value is JSON null.
            if (!available) co_return std::nullopt;
            // Built in place so that the JSON becomes the held value directly, without a choice
            // between the conversions of the optional and of Json.
            const SyncedSettingValue out(std::in_place, values.at(name));
            co_return out;
        };
        d.write = [this, name = std::string(name)](QString, Json value) -> QCoro::Task<void> {
            values[name] = std::move(value);
            ++writes;
            co_return;
        };
        d.defaultValue = std::move(defaultValue);
        d.mergeable = mergeable;
        values[name] = d.defaultValue;
        return d;
    }
    // The two settings cover both rules: sounds is decided by the time of the change, tips_seen is
    // merged.
    std::unique_ptr<SettingsSync> make() {
        std::vector<SyncedSettingDefinition> defs = {held("sounds", Json{{"words", true}}),
                                                     held("tips_seen", Json::array(), true)};
        return std::make_unique<SettingsSync>(api, nullptr, std::move(defs));
    }
    // Hands over a one-setting page as if it had been downloaded. No request is made, so the
    // requests counter does not move.
    void download(SettingsSync& sync, const char* name, Json value, Instant changedAt) {
        std::vector<UserSetting> page{UserSetting{QString::fromUtf8(name), std::move(value), changedAt}};
        QCoro::Task<void> applying = sync.applyDownloaded(QStringLiteral("u1"), std::move(page));
        run(std::move(applying));
    }
    // The counter goes up whenever permission for a request is asked, also when the budget refuses
    // it.
    bool pushAs(SettingsSync& sync) {
        return run(sync.push(QStringLiteral("u1"), [this] { return ++requests <= budget; }, [] { return true; }));
    }
    std::map<QString, SyncedSetting> rows() {
        std::map<QString, SyncedSetting> out;
        for (auto& r : db().collection<SyncedSetting>().findAll()) out[r.name] = r;
        return out;
    }
    static Json tips(std::initializer_list<const char*> items) {
        Json out = Json::array();
        for (const char* i : items) out.push_back(i);
        return out;
    }

    std::unique_ptr<QProcess> backend;
    std::shared_ptr<UserTermsApi> api;
    std::map<std::string, Json> values;
    bool available = true;
    // Counts writes made through the definition; tests that assign to values directly are not
    // counted.
    int writes = 0;
    int requests = 0;
    int budget = 100;
};

TEST_F(SettingsSyncTest, DefaultsSendNothingAndTheMarkerIsNeverSent) {
    auto sync = make();
    EXPECT_TRUE(pushAs(*sync));
    EXPECT_EQ(requests, 0);
    const auto r = rows();
    // One row for each of the two settings and one for the marker of the first sync, which carries
    // a fixed time.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r.at(".first_sync").changedAt, SettingsSync::firstSyncTime());
    EXPECT_FALSE(r.at("sounds").pending.value_or(false));
}

TEST_F(SettingsSyncTest, TipsSeenMergeByUnionAndSettleOnceTheBackendHoldsAll) {
    auto sync = make();
    values["tips_seen"] = tips({"a", "b"});
    // The local list has "a", which the downloaded one lacks, so after the merge the setting is
    // pending and the union has to be sent back.
    download(*sync, "tips_seen", tips({"b", "c"}), clock->now());
    EXPECT_EQ(values["tips_seen"], tips({"a", "b", "c"}));
    EXPECT_TRUE(rows().at("tips_seen").pending.value_or(false));
    EXPECT_TRUE(pushAs(*sync));
    EXPECT_EQ(requests, 1);
    // The fallback of true makes the check fail if the flag was never set, so it proves that the
    // row was settled.
    EXPECT_FALSE(rows().at("tips_seen").pending.value_or(true));
    EXPECT_TRUE(pushAs(*sync));
    EXPECT_EQ(requests, 1);  // nothing left to send
}

TEST_F(SettingsSyncTest, TheLaterChangeWinsAndEqualTimesGoToTheBackend) {
    auto sync = make();
    download(*sync, "sounds", Json{{"words", true}}, clock->now());  // rows exist
    clock->advanceSeconds(10);
    // The value changes behind the back of the sync, which finds it at the next download by
    // comparison with the row and dates it with the current clock. The clock stands still from
    // here, so local is exactly that time. The ten seconds before keep it apart from the first
    // download.
    values["sounds"] = Json{{"words", false}};
    const Instant local = clock->now();
    // Older on the backend: the local value stays pending.
    download(*sync, "sounds", Json{{"words", "x"}}, local.addSeconds(-1));
    EXPECT_EQ(values["sounds"], (Json{{"words", false}}));
    EXPECT_TRUE(rows().at("sounds").pending.value_or(false));
    // The same time: the backend's value is taken.
    download(*sync, "sounds", Json{{"words", true}}, local);
    EXPECT_EQ(values["sounds"], (Json{{"words", true}}));
    EXPECT_FALSE(rows().at("sounds").pending.value_or(true));
}

TEST_F(SettingsSyncTest, AValueWhoseOwnerIsAwayWaitsAndIsTakenLater) {
    auto sync = make();
    available = false;
    download(*sync, "sounds", Json{{"words", false}}, clock->now());
    EXPECT_EQ(writes, 0);
    // The downloaded value is kept in the row until its owner can take it.
    EXPECT_TRUE(rows().at("sounds").waitingValue);
    available = true;
    // The waiting value goes to the owner first. It came from the backend, so the older local
    // value must not count as a change, and nothing is sent.
    EXPECT_TRUE(pushAs(*sync));
    EXPECT_EQ(values["sounds"], (Json{{"words", false}}));
    EXPECT_FALSE(rows().at("sounds").waitingValue);
    EXPECT_FALSE(rows().at("sounds").pending.value_or(true));
    EXPECT_EQ(requests, 0);
}

TEST_F(SettingsSyncTest, ARefusedBudgetSendsNothing) {
    auto sync = make();
    values["sounds"] = Json{{"words", false}};
    budget = 0;
    // A refused request makes the push report failure, and the change stays pending for a later
    // try.
    EXPECT_FALSE(pushAs(*sync));
    EXPECT_TRUE(rows().at("sounds").pending.value_or(false));
    budget = 100;
    // The refused attempt was counted too, so the counter starts again at zero.
    requests = 0;
    EXPECT_TRUE(pushAs(*sync));
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(rows().at("sounds").pending.value_or(true));
}

}  // namespace
}  // namespace tavirol::test
