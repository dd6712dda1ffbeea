/*
 * Checks the typed settings that RemoteConfig makes of delivered values: defaults, limits on
 * numbers, staged modes for tester devices, JSON blocks, and the course of init() and ready().
 * Values come either from a fake source that tests change in place or from the desktop source,
 * which reads JSON files in a temporary directory. Tests of the fetch itself run init() first,
 * while several others go straight to the getters. A failed fetch throws to the caller of init()
 * but still completes ready(), and the getters go on working.
 */
#include "services/dotenv/dotenv_service.h"
#include "services/firebase/remote_config.h"
#include "services/logger/log_file.h"
#include "services/tester/tester_device.h"
#include "support/build_paths.h"
#include "support/log_text.h"
#include "support/fake_remote_config_source.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <QFile>

namespace tavirol::test {
namespace {

class RemoteConfigTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // loadFromText() throws when required variables are missing, so the text fills them with
        // short dummy values. API_URL matters beyond that: it is the base address used when none
        // is delivered.
        dotenvServicePod().loadFromText(QStringLiteral(
            "PRIVACY_POLICY_URL=a\nTOS_URL=b\nAPI_URL=https://older.example.org\nAPI_ANON_KEY=d\nTAVIROL_API_URL=e\n"));
        source = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(source);
    }
    // Puts a remote configuration reading another source in place.
    static void useSource(std::shared_ptr<RemoteConfigSource> other) {
        // Replaces the whole RemoteConfig and not just its source, so a ready state reached with
        // the former source does not carry over.
        remoteConfigPod.overrideWith(std::make_shared<RemoteConfig>(std::move(other)));
    }
    // Kept so that a test can still change values, make the fetch fail or read the settings after
    // the pod has received the source.
    std::shared_ptr<FakeRemoteConfigSource> source;
};

// A missing file is not an error: init() succeeds, the configuration becomes ready and the getters
// fall back to their defaults.
TEST_F(RemoteConfigTest, NothingDeliveredGivesEveryDefault) {
    // The desktop source without its file delivers nothing.
    useSource(std::make_shared<DesktopRemoteConfigSource>(path("missing.json")));
    // Taken after useSource(), because that call puts another object in the pod.
    RemoteConfig& config = remoteConfigPod();
    runTask(config.init());
    EXPECT_TRUE(config.isReady());

    // These features are on unless told otherwise. The home widget, for one, is governed by
    // is_home_widget_disabled, so a value that was not delivered leaves it enabled.
    for (bool on : {config.isHomeWidgetEnabled(), config.isHomeWidgetStepsVideoEnabled(),
                    config.areLocalRemindersEnabled(), config.areAppShortcutsEnabled(),
                    config.isAddTermPhotoEnabled(), config.isAddTermVoiceEnabled(),
                    config.isOwnWordPictureEnabled(), config.isTranslationReportEnabled(),
                    config.isFirstLessonGuideEnabled(), config.isOncePerLessonScoringEnabled(),
                    config.isOnboardingInterestPicksEnabled(), config.isOnboardingHomeWidgetEnabled(),
                    config.isMetaFunnelEventsEnabled()})
        EXPECT_TRUE(on);
    EXPECT_FALSE(config.isUiLanguageSelectionEnabled());
    EXPECT_FALSE(config.areUsernamesFromSupabase());
    EXPECT_FALSE(config.areOldDecksMoved());
    EXPECT_EQ(config.getCollectionPageSize(), 10);
    EXPECT_EQ(config.getMaxWordsCountForCreateAudioList(), 50);
    EXPECT_EQ(config.getMinSessionsCountForAskingForReview(), 3);
    EXPECT_EQ(config.getMinDelayForAskingForReview(), 7);
    EXPECT_EQ(config.getNOfCompletedSessionsToLogInFacebook(), 2);
    EXPECT_EQ(config.fsrsNewWordStepMinutes(), 0);
    EXPECT_DOUBLE_EQ(config.getSlowPronunciationSpeed(), 0.5);
    EXPECT_EQ(config.schedulerVersion(), "");
    EXPECT_EQ(config.uiLanguagesDisabled(), "");
    // This default is not built in; it is the API_URL loaded in SetUp().
    EXPECT_EQ(config.apiServiceBaseUrl(), "https://older.example.org");
    EXPECT_TRUE(config.isWordsSyncEnabled());
    EXPECT_TRUE(config.isSharedListsEnabled());
    EXPECT_TRUE(config.areSharedListLinksEnabled());
    EXPECT_FALSE(config.isWordMapLandsEnabled());
    EXPECT_EQ(config.getTreatsConfig(), TreatsConfig::builtIn());
    EXPECT_EQ(config.getLearningFlashcardsConfig(), LearningFlashcardsConfig::builtIn());
    // Reported as no value rather than as an empty array.
    EXPECT_FALSE(config.fsrsParameters().has_value());
}

// The file mixes a boolean, a number, texts and an array, and the getters must read each in its
// own type. " TESTERS " turns word sync off here because this device is not a tester.
TEST_F(RemoteConfigTest, DesktopSourceReadsItsFile) {
    QFile f(path("rc.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"is_home_widget_disabled": true, "collection_page_size": 20, "words_sync": " TESTERS ",
               "fsrs_parameters": [0.1, 0.2], "api_service_base_url": "http://127.0.0.1:9"})");
    // Closing writes out the buffered bytes; the source opens the file by name and could otherwise
    // find it incomplete.
    f.close();
    useSource(std::make_shared<DesktopRemoteConfigSource>(path("rc.json")));
    runTask(remoteConfigPod().init());
    EXPECT_FALSE(remoteConfigPod().isHomeWidgetEnabled());
    EXPECT_EQ(remoteConfigPod().getCollectionPageSize(), 20);
    EXPECT_FALSE(remoteConfigPod().isWordsSyncEnabled());
    EXPECT_EQ(remoteConfigPod().fsrsParameters(), Json::array({0.1, 0.2}));
    EXPECT_EQ(remoteConfigPod().apiServiceBaseUrl(), "http://127.0.0.1:9");
}

// The two files are merged key by key and the user's file wins: page size 30 replaces 20. Its null
// for treats_config does not remove the published block, so treats stay enabled, and shared_lists
// counts although only the user's file has it.
TEST_F(RemoteConfigTest, DesktopSourcePutsTheUsersFileOverThePublishedOne) {
    // The file is closed when f goes out of scope. ASSERT_TRUE needs a function returning void and
    // leaves only this lambda, not the test.
    const auto write = [this](const char* name, const char* text) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("published.json", R"({"treats_config": {"enabled": true}, "collection_page_size": 20})");
    write("own.json", R"({"collection_page_size": 30, "shared_lists": "off", "treats_config": null})");
    struct Case {
        const char* name;
        QString own;
        bool treats;
        std::int64_t pageSize;
    };
    for (const Case& c : {Case{"published alone", path("missing.json"), true, 20},
                          Case{"with the user's file", path("own.json"), true, 30}}) {
        useSource(std::make_shared<DesktopRemoteConfigSource>(c.own, path("published.json")));
        runTask(remoteConfigPod().init());
        EXPECT_EQ(remoteConfigPod().getTreatsConfig().enabled, c.treats) << c.name;
        EXPECT_EQ(remoteConfigPod().getCollectionPageSize(), c.pageSize) << c.name;
    }
    // Reads the configuration left by the last row of the loop, the one with the user's file.
    EXPECT_FALSE(remoteConfigPod().isSharedListsEnabled());

    // The host's assets as they ship switch the treats and the interface-language choice on.
    useSource(std::make_shared<DesktopRemoteConfigSource>(path("missing.json"),
                                                          test::hostAssetsDir() + QStringLiteral("/remote_config.json")));
    runTask(remoteConfigPod().init());
    EXPECT_TRUE(remoteConfigPod().getTreatsConfig().enabled);
    EXPECT_TRUE(remoteConfigPod().isUiLanguageSelectionEnabled());

    // A published file that is no JSON object fails the fetch, which still completes `ready`.
    write("broken.json", "[1, 2]");
    useSource(std::make_shared<DesktopRemoteConfigSource>(path("missing.json"), path("broken.json")));
    // The caller of init() sees the error, yet the checks below still get a ready configuration
    // with built-in values.
    EXPECT_THROW(runTask(remoteConfigPod().init()), std::runtime_error);
    EXPECT_TRUE(remoteConfigPod().isReady());
    EXPECT_EQ(remoteConfigPod().getTreatsConfig(), TreatsConfig::builtIn());
}

// A value out of range either moves to the nearest limit or gives way to the default, depending on
// the side. A page size of 101 is cut to 100, but 0 gives the default 10. For the audio list 80 is
// cut to 50, and 0 or -3 give the default, which is also 50.
TEST_F(RemoteConfigTest, ClampsAreExact) {
    const std::vector<std::pair<const char*, std::int64_t>> pageSizes{{"0", 10}, {"101", 100}, {"100", 100}, {"1", 1}};
    for (const auto& [raw, want] : pageSizes) {
        // The value is delivered as text. It changes between reads of the same configuration, so a
        // getter must not hold on to an earlier result.
        source->values["collection_page_size"] = raw;
        EXPECT_EQ(remoteConfigPod().getCollectionPageSize(), want) << raw;
    }
    const std::vector<std::pair<const char*, std::int64_t>> audio{{"80", 50}, {"12", 12}, {"-3", 50}, {"0", 50}};
    for (const auto& [raw, want] : audio) {
        source->values["max_words_count_for_create_audio_list"] = raw;
        EXPECT_EQ(remoteConfigPod().getMaxWordsCountForCreateAudioList(), want) << raw;
    }
    // 0.2 is raised to 0.4 and 1.5 lowered to 1.0, while zero, negative numbers and NaN give the
    // default 0.5. Being within the limits is not enough to stay unchanged: 0.97 becomes 0.95,
    // whereas 0.7 and 1.0 are kept.
    const std::vector<std::pair<double, double>> speeds{{0.97, 0.95}, {1.0, 1.0}, {0.2, 0.4}, {-1, 0.5},
                                                        {0.0, 0.5},   {0.7, 0.7}, {1.5, 1.0}, {std::nan(""), 0.5}};
    for (const auto& [raw, want] : speeds) EXPECT_DOUBLE_EQ(RemoteConfig::normalizeSlowPronunciationSpeed(raw), want) << raw;
    // A negative count gives the default 3 and is not raised to 0.
    source->values["min_sessions_count_for_asking_for_review"] = "-1";
    EXPECT_EQ(remoteConfigPod().getMinSessionsCountForAskingForReview(), 3);
}

// Modes are compared without outer spaces or regard to case. "testers" opens sync and lands to
// tester devices alone, and "off" closes them even there. The features part ways on an empty or
// unknown mode: sync stays on for everyone, while lands stay closed on a device that is not a
// tester, as "banana" shows.
TEST_F(RemoteConfigTest, StagedModesOnTesterAndOtherDevices) {
    struct Case {
        QString mode;
        bool tester;
        bool sync;
        bool lands;
        bool links;
    };
    const std::vector<Case> cases{
        {" TESTERS ", false, false, false, true}, {" TESTERS ", true, true, true, true},
        {"OFF", false, false, false, false},      {"OFF", true, false, false, false},
        {"", false, true, false, true},           {"", true, true, true, true},
        {"Everyone", false, true, true, true},    {"banana", false, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoteConfig::wordsSyncEnabledFor(c.mode, c.tester), c.sync) << c.mode.toStdString();
        EXPECT_EQ(RemoteConfig::wordMapLandsEnabledFor(c.mode, c.tester), c.lands) << c.mode.toStdString();
        // Takes no tester argument: in this table links are closed by "OFF" and open under the
        // other modes.
        EXPECT_EQ(RemoteConfig::sharedListLinksEnabledFor(c.mode), c.links) << c.mode.toStdString();
    }
    // Through the facade on a device that is not a tester.
    source->values["words_sync"] = " TESTERS ";
    source->values["shared_lists"] = "testers";
    EXPECT_FALSE(remoteConfigPod().isWordsSyncEnabled());
    EXPECT_FALSE(remoteConfigPod().isSharedListsEnabled());
    // The lists are closed to this device under "testers", but a link to one still works.
    EXPECT_TRUE(remoteConfigPod().areSharedListLinksEnabled());
}

// Follows three depths of damage: a block that cannot be read at all, a block with a wrong type
// inside, and a block with a single number out of range.
TEST_F(RemoteConfigTest, JsonBlocksFallBackWithTheirLines) {
    source->values["treats_config"] = "[1,2]";
    EXPECT_EQ(RemoteConfig::parseTreatsConfig("[1,2]"), TreatsConfig::builtIn());
    // The built-in treats are off in general but open to testers, so the same fallback is enabled
    // for a tester and stays disabled through the facade on this device.
    EXPECT_TRUE(RemoteConfig::withTesters(RemoteConfig::parseTreatsConfig("[1,2]"), true).enabled);
    EXPECT_FALSE(remoteConfigPod().getTreatsConfig().enabled);

    source->values["treats_config"] = "{not json";
    EXPECT_EQ(remoteConfigPod().getTreatsConfig(), TreatsConfig::builtIn());
    EXPECT_EQ(remoteConfigPod().getTreatsConfig(), TreatsConfig::builtIn());
    // The count covers the whole test so far, so the second read of the same broken text must not
    // log its error again.
    EXPECT_EQ(logText().count("Error parsing treats config"), 1);

    // A bad amount costs only itself: daily_study of -1 becomes 10, while the answer amount of 4
    // and the flags are kept.
    source->values["treats_config"] =
        R"({"enabled": true, "testers": false, "amounts": {"answer": 4, "daily_study": -1}})";
    const auto treats = remoteConfigPod().getTreatsConfig();
    EXPECT_TRUE(treats.enabled);
    EXPECT_FALSE(treats.openToTesters);
    EXPECT_EQ(treats.amounts.answer, 4);
    EXPECT_EQ(treats.amounts.dailyStudy, 10);

    // A text where a boolean is due discards the whole block and logs a line. The milestone step
    // of 0 further down has the right type and is merely replaced by 5, with its neighbours kept.
    source->values["learning_flashcards_config"] = R"({"is_confidence_check_enabled": "yes"})";
    EXPECT_EQ(remoteConfigPod().getLearningFlashcardsConfig(), LearningFlashcardsConfig::builtIn());
    EXPECT_TRUE(logText().contains("Error parsing learning flashcards config"));
    source->values["learning_flashcards_config"] =
        R"({"is_confidence_check_enabled": true, "session_milestones": {"enabled": true, "milestone_step": 0,
            "regular_swipe_failure_policy": "ignore_left_swipe"}})";
    const auto cards = remoteConfigPod().getLearningFlashcardsConfig();
    EXPECT_TRUE(cards.isConfidenceCheckEnabled);
    EXPECT_TRUE(cards.milestonesEnabled);
    EXPECT_EQ(cards.milestoneStep, 5);
    // The policy arrives as a text and is reduced to this flag.
    EXPECT_TRUE(cards.ignoreLeftSwipe);

    // Blank text and JSON that breaks off both read as no parameters, and neither throws.
    source->values["fsrs_parameters"] = "  ";
    EXPECT_FALSE(remoteConfigPod().fsrsParameters().has_value());
    source->values["fsrs_parameters"] = "[1,";
    EXPECT_FALSE(remoteConfigPod().fsrsParameters().has_value());
}

// Both calls of init() throw, but the first failure already completes ready(). The waiter goes on
// once, and the second failure must not wake it again.
TEST_F(RemoteConfigTest, FailedFetchStillCompletesReadyOnce) {
    source->failFetch = true;
    int readyCount = 0;
    // The counter is passed as an argument because a coroutine copies its parameters into its
    // frame. A capture would live in the lambda object, a temporary that is gone after this
    // statement while the coroutine still waits.
    auto waiter = [](int* n) -> QCoro::Task<void> {
        co_await remoteConfigPod().ready();
        ++*n;
    }(&readyCount);
    EXPECT_ANY_THROW(runTask(remoteConfigPod().init()));
    EXPECT_TRUE(remoteConfigPod().isReady());
    // The waiter may resume only after init() has returned, hence a wait instead of a direct
    // check.
    EXPECT_TRUE(waitUntil([&] { return readyCount == 1; }));
    EXPECT_ANY_THROW(runTask(remoteConfigPod().init()));
    EXPECT_EQ(readyCount, 1);
    // Once completed, ready() must return without waiting for another fetch.
    runTask(remoteConfigPod().ready());
}

// The device is marked as a tester before init(), which is when the fetch settings must reflect
// it: a limit of 120000 ms, which is two minutes, and an interval of 0, so no fetch is skipped as
// too recent.
TEST_F(RemoteConfigTest, TesterDevicesFetchWithTheLongTimeOutAndNoInterval) {
    testerDevicePod().markSync();
    runTask(remoteConfigPod().init());
    EXPECT_EQ(source->settings().fetchTimeoutMs, 120000);
    EXPECT_EQ(source->settings().minimumFetchIntervalMs, 0);
    // The same mode closes sync on an ordinary device in the staged modes test.
    source->values["words_sync"] = " TESTERS ";
    EXPECT_TRUE(remoteConfigPod().isWordsSyncEnabled());
}

}  // namespace
}  // namespace tavirol::test
