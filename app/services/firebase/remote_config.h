#pragma once
// RemoteConfig: the one place that reads remote configuration. One fetch at start-up
// (`init`), a `ready` signal completed after that first attempt (also on failure), and
// one typed getter per key, each turning an undelivered key into its default.
// Getters are synchronous and may be called at any time, also before `ready`.
#include "api/api_json.h"
#include "api/treats/treats_config.h"
#include "base/di/pod.h"
#include "platform/remote_config_source.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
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

class RemoteConfigReadyLatch;

// Tells that newly fetched values became the active ones.
class RemoteConfigChanges : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

class RemoteConfig {
public:
    // Reads the given source (the one of remoteConfigSourcePod when built by the provider).
    explicit RemoteConfig(std::shared_ptr<RemoteConfigSource> source);
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // --- start-up ---------------------------------------------------------------------
    // Sets tester fetch settings (120 s time-out, no minimum interval) on tester devices,
    // fetches and activates, then completes `ready`. A failure completes `ready` too and
    // is raised to the caller.
    QCoro::Task<void> init();
    // Completes after the first fetch attempt, whether it succeeded or failed.
    QCoro::Task<void> ready();
    bool isReady() const;
    // Emits `changed` after a fetch activated new values (a switch may read otherwise now).
    RemoteConfigChanges& changes() const { return *changes_; }

    // --- switches ("_disabled" keys are negated: on unless the flag is set) --------------
    bool isHomeWidgetEnabled() const;
    bool isHomeWidgetStepsVideoEnabled() const;
    bool areLocalRemindersEnabled() const;
    bool areAppShortcutsEnabled() const;
    bool isAddTermPhotoEnabled() const;
    bool isAddTermVoiceEnabled() const;
    bool isOwnWordPictureEnabled() const;
    bool isTranslationReportEnabled() const;
    bool isFirstLessonGuideEnabled() const;
    bool isOncePerLessonScoringEnabled() const;
    bool isOnboardingInterestPicksEnabled() const;
    bool isOnboardingHomeWidgetEnabled() const;
    bool isMetaFunnelEventsEnabled() const;

    // --- plain flags (off unless delivered) -----------------------------------------------
    bool isUiLanguageSelectionEnabled() const;
    bool areUsernamesFromSupabase() const;
    bool areOldDecksMoved() const;

    // --- numbers, texts, real -------------------------------------------------------------
    std::int64_t getCollectionPageSize() const;                 // 1..100, default 10
    std::int64_t getMaxWordsCountForCreateAudioList() const;    // <=0 -> 50, else min(v, 50)
    std::int64_t getMinSessionsCountForAskingForReview() const; // <=0 -> 3
    std::int64_t getMinDelayForAskingForReview() const;         // <=0 -> 7 (days)
    std::int64_t getNOfCompletedSessionsToLogInFacebook() const;// <=0 -> 2
    std::int64_t fsrsNewWordStepMinutes() const;                // raw, default 0
    double getSlowPronunciationSpeed() const;                   // normalizeSlowPronunciationSpeed
    QString schedulerVersion() const;                           // raw text
    QString uiLanguagesDisabled() const;                        // raw comma-separated codes
    QString apiServiceBaseUrl() const;                          // remote text, else env "API_URL"

    // --- staged features --------------------------------------------------------------------
    bool isWordsSyncEnabled() const;        // "words_sync", rule A
    bool isSharedListsEnabled() const;      // "shared_lists", rule A
    bool areSharedListLinksEnabled() const; // "shared_lists": on unless "off"
    bool isWordMapLandsEnabled() const;     // "word_map_lands", rule B

    // --- JSON blocks --------------------------------------------------------------------------
    // The parsed treats block is kept until the delivered text changes.
    TreatsConfig getTreatsConfig();
    LearningFlashcardsConfig getLearningFlashcardsConfig() const;
    std::optional<Json> fsrsParameters() const;

    // --- pure rules ---------------------------------------------------------------------------
    // Rule A: "off" -> off, "testers" -> tester flag, anything else (also empty) -> on.
    static bool wordsSyncEnabledFor(const QString& mode, bool isTester);
    // Rule B: "everyone" -> on, "off" -> off, anything else -> tester flag.
    static bool wordMapLandsEnabledFor(const QString& mode, bool isTester);
    static bool sharedListLinksEnabledFor(const QString& mode);
    static TreatsConfig parseTreatsConfig(const QString& text);
    static TreatsConfig withTesters(const TreatsConfig& config, bool isTester);
    static double normalizeSlowPronunciationSpeed(double value);

    static constexpr int kTesterFetchTimeoutMs = 120 * 1000;

private:
    bool flag(const char* key) const;
    std::int64_t number(const char* key) const;
    QString text(const char* key) const;
    QString mode(const char* key) const;

    std::shared_ptr<RemoteConfigSource> source_;
    std::unique_ptr<RemoteConfigReadyLatch> latch_;
    std::unique_ptr<RemoteConfigChanges> changes_;
    std::optional<QString> treatsText_;
    TreatsConfig treatsParsed_ = TreatsConfig::builtIn();
};

extern const Pod<RemoteConfig> remoteConfigPod;

}  // namespace tavirol
