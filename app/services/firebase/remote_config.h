#pragma once
// RemoteConfig: the one place that reads remote configuration. One fetch at start-up
// (`init`), a `ready` signal completed after that first attempt (also on failure), and
// one typed getter per key, each turning an undelivered key into its default.
// Getters are synchronous and may be called at any time, also before `ready`.
#include "api/api_json.h"
#include "api/treats/treats_config.h"
#include "platform/remote_config_source.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

// The lesson settings delivered under "learning_flashcards_config".
struct LearningFlashcardsConfig {
    bool isConfidenceCheckEnabled = false;
    // The "session_milestones" object as delivered (an empty object when absent). Its
    // member types are checked here; the milestone settings read it with their own
    // fromJson. The three values below are its plain readings.
    Json sessionMilestones = Json::object();
    bool milestonesEnabled = false;
    std::int64_t milestoneStep = 5;   // values below 1 read as 5
    bool ignoreLeftSwipe = false;     // "regular_swipe_failure_policy" == "ignore_left_swipe"

    static LearningFlashcardsConfig builtIn() { return LearningFlashcardsConfig{}; }
    // Fails with JsonReadException on a value of the wrong JSON type.
    static LearningFlashcardsConfig fromJson(const Json& value);
    bool operator==(const LearningFlashcardsConfig&) const = default;
};

class RemoteConfig {
public:
    RemoteConfig() = delete;

    // --- start-up ---------------------------------------------------------------------
    // Sets tester fetch settings (120 s time-out, no minimum interval) on tester devices,
    // fetches and activates, then completes `ready`. A failure completes `ready` too and
    // is raised to the caller.
    static QCoro::Task<void> init();
    // Completes after the first fetch attempt, whether it succeeded or failed.
    static QCoro::Task<void> ready();
    static bool isReady();

    // --- switches ("_disabled" keys are negated: on unless the flag is set) --------------
    static bool isHomeWidgetEnabled();
    static bool isHomeWidgetStepsVideoEnabled();
    static bool areLocalRemindersEnabled();
    static bool areAppShortcutsEnabled();
    static bool isAddTermPhotoEnabled();
    static bool isAddTermVoiceEnabled();
    static bool isOwnWordPictureEnabled();
    static bool isTranslationReportEnabled();
    static bool isFirstLessonGuideEnabled();
    static bool isOncePerLessonScoringEnabled();
    static bool isOnboardingInterestPicksEnabled();
    static bool isOnboardingHomeWidgetEnabled();
    static bool isMetaFunnelEventsEnabled();

    // --- plain flags (off unless delivered) -----------------------------------------------
    static bool isUiLanguageSelectionEnabled();
    static bool areUsernamesFromSupabase();
    static bool areOldDecksMoved();

    // --- numbers, texts, real -------------------------------------------------------------
    static std::int64_t getCollectionPageSize();                 // 1..100, default 10
    static std::int64_t getMaxWordsCountForCreateAudioList();    // <=0 -> 50, else min(v, 50)
    static std::int64_t getMinSessionsCountForAskingForReview(); // <=0 -> 3
    static std::int64_t getMinDelayForAskingForReview();         // <=0 -> 7 (days)
    static std::int64_t getNOfCompletedSessionsToLogInFacebook();// <=0 -> 2
    static std::int64_t fsrsNewWordStepMinutes();                // raw, default 0
    static double getSlowPronunciationSpeed();                   // normalizeSlowPronunciationSpeed
    static QString schedulerVersion();                           // raw text
    static QString uiLanguagesDisabled();                        // raw comma-separated codes
    static QString apiServiceBaseUrl();                          // remote text, else env "API_URL"

    // --- staged features --------------------------------------------------------------------
    static bool isWordsSyncEnabled();        // "words_sync", rule A
    static bool isSharedListsEnabled();      // "shared_lists", rule A
    static bool areSharedListLinksEnabled(); // "shared_lists": on unless "off"
    static bool isWordMapLandsEnabled();     // "word_map_lands", rule B

    // --- JSON blocks --------------------------------------------------------------------------
    static TreatsConfig getTreatsConfig();
    static LearningFlashcardsConfig getLearningFlashcardsConfig();
    static std::optional<Json> fsrsParameters();

    // --- pure rules ---------------------------------------------------------------------------
    // Rule A: "off" -> off, "testers" -> tester flag, anything else (also empty) -> on.
    static bool wordsSyncEnabledFor(const QString& mode, bool isTester);
    // Rule B: "everyone" -> on, "off" -> off, anything else -> tester flag.
    static bool wordMapLandsEnabledFor(const QString& mode, bool isTester);
    static bool sharedListLinksEnabledFor(const QString& mode);
    static TreatsConfig parseTreatsConfig(const QString& text);
    static TreatsConfig withTesters(const TreatsConfig& config, bool isTester);
    static double normalizeSlowPronunciationSpeed(double value);

    // --- wiring (host start-up and tests) ---------------------------------------------------
    // The source of values; the desktop source when none was set.
    static void setSource(std::shared_ptr<RemoteConfigSource> source);
    static std::shared_ptr<RemoteConfigSource> source();
    // Forgets the source, the ready state and the treats cache (tests only).
    static void resetForTesting();

    static constexpr int kTesterFetchTimeoutMs = 120 * 1000;
};

}  // namespace tavirol
