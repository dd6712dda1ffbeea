/*
 * Turns the raw values of a remote source into typed settings with defaults, limits and staged
 * on/off decisions. `init` fetches and activates, then completes a latch that `ready` waits on and
 * `isReady` reads. The setting getters do not depend on that latch: they ask the source again on
 * each call, so newly activated values show up without any refresh step here. Small private
 * helpers read one key as flag, number, text or normalised mode word, and static functions hold
 * the rules that need no source. The treats block alone is cached, next to the text it was parsed
 * from.
 */
#include "services/firebase/remote_config.h"

#include "services/dotenv/dotenv_service.h"
#include "services/logger/logger_service.h"
#include "services/tester/tester_device.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <cmath>

namespace tavirol {

// The one-shot completion behind `ready`.
class RemoteConfigReadyLatch : public QObject {
    Q_OBJECT
public:
    // Set before the signal goes out, so a slot that calls `isReady` while handling `completed`
    // already sees true.
    bool done = false;
    void complete() {
        // Makes the latch one-shot: if `init` runs again, `completed` is not emitted a second
        // time.
        if (done) return;
        done = true;
        emit completed();
    }
Q_SIGNALS:
    void completed();
};

const Pod<RemoteConfig> remoteConfigPod([] { return std::make_shared<RemoteConfig>(remoteConfigSourcePod.get()); });

namespace {

const DevLogger& remoteConfigLog() {
    static DevLogger l(QStringLiteral("remote_config"));
    return l;
}

bool isTester() { return testerDevicePod().isTester(); }

// Checks the member types that the milestone settings accept and reads them.
void readMilestones(const Json& value, LearningFlashcardsConfig& out) {
    // Null and a missing block both become an empty object and so give the defaults; other values
    // that are no object fail in requireObject.
    const Json& m = value.is_null() ? Json::object() : json::requireObject(value, "\"session_milestones\"");
    out.sessionMilestones = m;
    out.milestonesEnabled = json::boolOr(m, "enabled", false);
    const auto step = json::optionalInt(m, "milestone_step");
    // A step of 0 or -3 becomes 5, just like an absent one, while 1 and 12 are kept. There is no
    // upper limit.
    out.milestoneStep = (!step || *step < 1) ? 5 : *step;
    const auto policy = json::optionalString(m, "regular_swipe_failure_policy");
    // The comparison is exact: unlike the mode words, this text is neither trimmed nor lower-cased
    // first.
    out.ignoreLeftSwipe = policy && *policy == QLatin1String("ignore_left_swipe");
}

}  // namespace

// The two levels treat a wrong type differently: a top value that is no object reads as an empty
// one, but a wrong type inside, such as a list for the milestones, raises an error.
LearningFlashcardsConfig LearningFlashcardsConfig::fromJson(const Json& value) {
    LearningFlashcardsConfig c;
    // The conditional yields a temporary that this reference keeps alive until the function ends,
    // so `o` can still be read through the pointer `ms` below.
    const Json& o = value.is_object() ? value : Json::object();
    c.isConfidenceCheckEnabled = json::boolOr(o, "is_confidence_check_enabled", false);
    const Json* ms = json::member(o, "session_milestones");
    readMilestones(ms ? *ms : Json(), c);
    return c;
}

// --- construction and key readings ---------------------------------------------------

RemoteConfig::RemoteConfig(std::shared_ptr<RemoteConfigSource> source)
    : source_(std::move(source)), latch_(std::make_unique<RemoteConfigReadyLatch>()),
      changes_(std::make_unique<RemoteConfigChanges>()) {}

// Defined here because the header only forward-declares the latch class, and deleting it through
// unique_ptr needs the complete type.
RemoteConfig::~RemoteConfig() = default;

bool RemoteConfig::flag(const char* key) const { return source_->getBool(QString::fromLatin1(key)); }
std::int64_t RemoteConfig::number(const char* key) const { return source_->getInt(QString::fromLatin1(key)); }
QString RemoteConfig::text(const char* key) const { return source_->getString(QString::fromLatin1(key)); }
// " Off " reads as "off". The static staged-feature rules normalise once more, as they are public
// and may be handed raw text.
QString RemoteConfig::mode(const char* key) const { return text(key).trimmed().toLower(); }

// --- start-up --------------------------------------------------------------------------

QCoro::Task<void> RemoteConfig::init() {
    // The coroutine holds its own reference to the source while suspended. The RemoteConfig must
    // still outlive the task, because the latch and the change signal are used after the wait.
    auto source = source_;
    bool activated = false;
    try {
        if (isTester()) {
            // Starts from the present settings so that only the two values below change. They must
            // be set before the fetch starts to have an effect on it.
            RemoteConfigSource::Settings settings = source->settings();
            settings.fetchTimeoutMs = kTesterFetchTimeoutMs;
            settings.minimumFetchIntervalMs = 0;
            source->setSettings(settings);
        }
        // Called inside the try so that a failure before the first suspension completes the latch
        // as well.
        auto fetching = source->fetchAndActivate();
        activated = co_await std::move(fetching);
    } catch (...) {
        // Without this, callers already waiting in `ready` would hang after a failed fetch. It
        // comes before the rethrow, which leaves the function.
        latch_->complete();
        throw;
    }
    latch_->complete();
    // Comes after the latch, so slots of `changed` find `isReady` true. A fetch that activated
    // nothing completes `ready` but sends no change.
    if (activated) emit changes_->changed();
}

QCoro::Task<void> RemoteConfig::ready() {
    RemoteConfigReadyLatch* l = latch_.get();
    // Needed because the signal is not repeated: a wait begun after completion would not end.
    if (l->done) co_return;
    co_await qCoro(l, &RemoteConfigReadyLatch::completed);
}

bool RemoteConfig::isReady() const { return latch_->done; }

// --- switches --------------------------------------------------------------------------

bool RemoteConfig::isHomeWidgetEnabled() const { return !flag("is_home_widget_disabled"); }
// Independent of isHomeWidgetEnabled: turning the widget off leaves this on, so a caller that
// needs both must ask both.
bool RemoteConfig::isHomeWidgetStepsVideoEnabled() const { return !flag("is_home_widget_steps_video_disabled"); }
bool RemoteConfig::areLocalRemindersEnabled() const { return !flag("are_local_reminders_disabled"); }
bool RemoteConfig::areAppShortcutsEnabled() const { return !flag("are_app_shortcuts_disabled"); }
bool RemoteConfig::isAddTermPhotoEnabled() const { return !flag("is_add_term_photo_disabled"); }
bool RemoteConfig::isAddTermVoiceEnabled() const { return !flag("is_add_term_voice_disabled"); }
bool RemoteConfig::isOwnWordPictureEnabled() const { return !flag("is_own_word_picture_disabled"); }
bool RemoteConfig::isTranslationReportEnabled() const { return !flag("is_translation_report_disabled"); }
bool RemoteConfig::isFirstLessonGuideEnabled() const { return !flag("is_first_lesson_guide_disabled"); }
bool RemoteConfig::isOncePerLessonScoringEnabled() const { return !flag("is_once_per_lesson_scoring_disabled"); }
bool RemoteConfig::isOnboardingInterestPicksEnabled() const { return !flag("is_onboarding_interest_picks_disabled"); }
bool RemoteConfig::isOnboardingHomeWidgetEnabled() const { return !flag("is_onboarding_home_widget_disabled"); }
bool RemoteConfig::isMetaFunnelEventsEnabled() const { return !flag("is_meta_funnel_events_disabled"); }

bool RemoteConfig::isUiLanguageSelectionEnabled() const { return flag("ui_language_selection_enabled"); }
bool RemoteConfig::areUsernamesFromSupabase() const { return flag("are_usernames_from_supabase"); }
bool RemoteConfig::areOldDecksMoved() const { return flag("are_old_decks_moved"); }

// --- numbers, texts, real -----------------------------------------------------------------

std::int64_t RemoteConfig::getCollectionPageSize() const {
    const auto v = number("collection_page_size");
    // Too small a value goes to the default, not to the nearest limit: 0 and -5 give 10, while 250
    // is cut to 100.
    if (v < 1) return 10;
    if (v > 100) return 100;
    return v;
}

std::int64_t RemoteConfig::getMaxWordsCountForCreateAudioList() const {
    const auto v = number("max_words_count_for_create_audio_list");
    // The remote value can lower the limit but not raise it: 20 gives 20, 80 gives 50. The
    // template argument is spelled out because the literal 50 is an int.
    return v <= 0 ? 50 : std::min<std::int64_t>(v, 50);
}

std::int64_t RemoteConfig::getMinSessionsCountForAskingForReview() const {
    const auto v = number("min_sessions_count_for_asking_for_review");
    // Only the lower side is guarded; a large value passes through unchanged.
    return v <= 0 ? 3 : v;
}

std::int64_t RemoteConfig::getMinDelayForAskingForReview() const {
    const auto v = number("min_delay_for_asking_for_review");
    return v <= 0 ? 7 : v;
}

std::int64_t RemoteConfig::getNOfCompletedSessionsToLogInFacebook() const {
    const auto v = number("n_of_completed_sessions_to_log_in_facebook");
    return v <= 0 ? 2 : v;
}

// Zero and negative values are passed on, so the caller has to deal with them.
std::int64_t RemoteConfig::fsrsNewWordStepMinutes() const { return number("fsrs_new_word_step_minutes"); }

double RemoteConfig::getSlowPronunciationSpeed() const {
    return normalizeSlowPronunciationSpeed(source_->getDouble(QStringLiteral("slow_pronunciation_speed")));
}

double RemoteConfig::normalizeSlowPronunciationSpeed(double value) {
    // NaN needs its own test: its comparisons are all false, so it would slip past the checks
    // below.
    if (std::isnan(value) || value <= 0) return 0.5;
    if (value >= 1) return 1.0;
    // Results are either exactly 1.0 or within 0.4 to 0.95: 0.2 gives 0.4, 0.7 stays, 0.97 drops
    // to 0.95, and 1.3 was already turned into 1.0 above.
    return std::clamp(value, 0.4, 0.95);
}

QString RemoteConfig::schedulerVersion() const { return text("scheduler_version"); }
QString RemoteConfig::uiLanguagesDisabled() const { return text("ui_languages_disabled"); }

QString RemoteConfig::apiServiceBaseUrl() const {
    const QString remote = text("api_service_base_url");
    // A non-empty remote text wins and is returned untrimmed; the environment value is read only
    // when it is empty.
    if (!remote.isEmpty()) return remote;
    return dotenvServicePod().get(DotenvVariable::apiUrl);
}

// --- staged features ------------------------------------------------------------------------

bool RemoteConfig::wordsSyncEnabledFor(const QString& m, bool tester) {
    const QString v = m.trimmed().toLower();
    if (v == QLatin1String("off")) return false;
    if (v == QLatin1String("testers")) return tester;
    // An unknown word opens the feature to everybody, so a misspelt "tester" counts as on.
    return true;
}

bool RemoteConfig::wordMapLandsEnabledFor(const QString& m, bool tester) {
    const QString v = m.trimmed().toLower();
    if (v == QLatin1String("everyone")) return true;
    if (v == QLatin1String("off")) return false;
    // The opposite fallback to wordsSyncEnabledFor: an empty or unknown word reaches testers only.
    return tester;
}

bool RemoteConfig::sharedListLinksEnabledFor(const QString& m) { return m.trimmed().toLower() != QLatin1String("off"); }

bool RemoteConfig::isWordsSyncEnabled() const { return wordsSyncEnabledFor(mode("words_sync"), isTester()); }
bool RemoteConfig::isSharedListsEnabled() const { return wordsSyncEnabledFor(mode("shared_lists"), isTester()); }
// Shares its key with isSharedListsEnabled but not its rule: for "testers", a device that is no
// tester gets false there and true here.
bool RemoteConfig::areSharedListLinksEnabled() const { return sharedListLinksEnabledFor(mode("shared_lists")); }
bool RemoteConfig::isWordMapLandsEnabled() const { return wordMapLandsEnabledFor(mode("word_map_lands"), isTester()); }

// --- JSON blocks ------------------------------------------------------------------------------

TreatsConfig RemoteConfig::parseTreatsConfig(const QString& raw) {
    // An empty text is the normal undelivered case, so it gives the built-in block without an
    // error in the log.
    if (raw.isEmpty()) return TreatsConfig::builtIn();
    try {
        const std::string s = raw.toStdString();
        const Json decoded = Json::parse(s);
        // Valid JSON that is no object, such as [1], is read as an empty object and not as a parse
        // error; the handler below covers broken text and failures inside fromJson.
        return TreatsConfig::fromJson(decoded.is_object() ? decoded : Json::object());
    } catch (const std::exception& e) {
        remoteConfigLog().error(QStringLiteral("Error parsing treats config"), LogError(e));
        return TreatsConfig::builtIn();
    }
}

TreatsConfig RemoteConfig::withTesters(const TreatsConfig& config, bool tester) {
    if (!config.enabled && config.openToTesters && tester) return config.copyWith();
    return config;
}

TreatsConfig RemoteConfig::getTreatsConfig() {
    const QString raw = text("treats_config");
    // The optional tells "nothing parsed yet" from "parsed an empty text". A broken text is
    // remembered too, with the built-in block as its result, so it is logged once and not on each
    // call.
    if (!treatsText_ || *treatsText_ != raw) {
        treatsParsed_ = parseTreatsConfig(raw);
        treatsText_ = raw;
    }
    // Applied to the result and not to the cache, so the tester state is asked anew each time.
    return withTesters(treatsParsed_, isTester());
}

// Parses on each call, without a cache, so a broken text is logged each time. One member of the
// wrong type drops the whole block back to the built-in values.
LearningFlashcardsConfig RemoteConfig::getLearningFlashcardsConfig() const {
    const QString raw = text("learning_flashcards_config");
    if (raw.isEmpty()) return LearningFlashcardsConfig::builtIn();
    try {
        const Json decoded = Json::parse(raw.toStdString());
        return LearningFlashcardsConfig::fromJson(decoded.is_object() ? decoded : Json::object());
    } catch (const std::exception& e) {
        remoteConfigLog().error(QStringLiteral("Error parsing learning flashcards config"), LogError(e));
        return LearningFlashcardsConfig::builtIn();
    }
}

std::optional<Json> RemoteConfig::fsrsParameters() const {
    const QString raw = text("fsrs_parameters");
    if (raw.trimmed().isEmpty()) return std::nullopt;
    // The last argument turns exceptions off: broken text comes back as a discarded value, which
    // becomes nullopt without a log entry.
    const Json decoded = Json::parse(raw.toStdString(), nullptr, false);
    if (decoded.is_discarded()) return std::nullopt;
    // Any valid JSON is returned, even a list or a JSON null, so the caller must check the shape.
    return decoded;
}

}  // namespace tavirol

#include "remote_config.moc"
