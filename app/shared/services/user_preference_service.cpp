/*
 * Keeps one user's preference record in memory and passes changes to it through the repository.
 * Construction starts the first load, which ends by marking the service ready, with default values
 * if loading failed. A setter builds a full changed copy of state_, has it saved, and publishes
 * the record the repository returns, which also emits changed(). Loading brings the course key and
 * the flashcard preferences into their normal form and writes them back only when they differ. The
 * sign-in handler and the app open counter wait for readiness before they compare users.
 */
#include "shared/services/user_preference_service.h"

#include "base/session/current_user.h"
#include "base/time/clock.h"
#include "shared/managers/learning_manager_helper.h"

#include <QCoroSignal>

namespace tavirol {

namespace {
// Written by a plain function called from the coroutine's handler (literals inside
// coroutine handlers have tripped GCC 12).
void logLoadFailure(const DevLogger& log, const std::exception& e) {
    log.error(QStringLiteral("Failed to load user preferences; using the defaults"), e);
}
// The origin language of the pair decides; without a pair the answer is false.
bool scriptBased(const std::optional<LanguagePair>& pair) {
    return pair && LocaleX::isScriptBased(pair->originLanguage);
}
}  // namespace

const Pod<UserPreferenceService> userPreferencesPod([] { return std::make_shared<UserPreferenceService>(); });

// A null repository is replaced by a default one. state_ holds the defaults for no user before
// start() runs, so readers have a usable record while the load is still under way.
UserPreferenceService::UserPreferenceService(std::shared_ptr<UserPreferenceRepository> repository)
    : repository_(repository ? std::move(repository) : std::make_shared<UserPreferenceRepository>()),
      state_(defaultFor(std::nullopt)) {
    // Started, not awaited: start() catches its own failures and completes readiness.
    [[maybe_unused]] QCoro::Task<void> loading = start();
}

UserPreference UserPreferenceService::defaultFor(const std::optional<QString>& userId) {
    return UserPreference(userId);
}

// The flag is checked first because a caller arriving after the load would otherwise wait for a
// signal that has already been emitted.
QCoro::Task<void> UserPreferenceService::ready() {
    if (!ready_) co_await qCoro(this, &UserPreferenceService::readied);
}

QCoro::Task<void> UserPreferenceService::start() {
    const QString uid = currentUserPod().uid().value_or(QString());
    try {
        co_await load(uid);
    } catch (const std::exception& e) {
        logLoadFailure(log_, e);
        // These defaults are only held in memory, not saved, so a failed read does not overwrite
        // the stored record.
        setState(defaultFor(uid));
    }
    // Reached after success and after a caught failure, so waiters are released either way. The
    // state is in place and the flag is set before the signal, so a resumed waiter sees both.
    ready_ = true;
    emit readied();
}

// A user without a record gets the defaults, which are saved at once. Exceptions from the
// repository go to the caller; start() turns them into defaults. userId is taken by value because
// the coroutine still needs it after suspending.
QCoro::Task<void> UserPreferenceService::load(QString userId) {
    const auto stored = co_await repository_->getUserPreferences(userId);
    if (!stored) {
        auto saving = repository_->updateUserPreferences(defaultFor(userId));
        const UserPreference saved = co_await std::move(saving);
        setState(saved);
        co_return;
    }
    const UserPreference result = normalized(*stored);
    if (!(result == *stored)) {
        setState(co_await repository_->updateUserPreferences(result));
    } else {
        setState(result);
    }
}

// Emits changed() even when the new record equals the old one. The assignment comes first, so that
// handlers read the new state.
void UserPreferenceService::setState(UserPreference p) {
    state_ = std::move(p);
    emit changed();
}

// Tries the course key first, then the language pair string. An empty value counts as missing, and
// an invalid one is logged and passed over, so a bad course key can still be rescued by a good
// pair string. The result is the normalised key, which may differ from the stored text.
std::optional<QString> UserPreferenceService::courseKeyOf(const UserPreference& p) const {
    if (p.currentLearningCourseKey && !p.currentLearningCourseKey->isEmpty()) {
        const QString key = LegacyLanguagePairNormalizer::normalize(*p.currentLearningCourseKey);
        if (LearningCourse::tryParseKeyValue(key)) return key;
        log_.warning(QStringLiteral("Ignoring invalid current learning course key"), *p.currentLearningCourseKey);
    }
    if (p.currentLanguagePairString && !p.currentLanguagePairString->isEmpty()) {
        const QString key = LegacyLanguagePairNormalizer::normalize(*p.currentLanguagePairString);
        if (LearningCourse::tryParseKeyValue(key)) return key;
        log_.warning(QStringLiteral("Ignoring invalid current language pair"), *p.currentLanguagePairString);
    }
    return std::nullopt;
}

UserPreference UserPreferenceService::normalized(const UserPreference& p) const {
    const auto key = courseKeyOf(p);
    // Without a usable key the language is unknown, so the flashcard preferences stay as stored
    // too.
    if (!key) return p;
    // A text accepted as a course key must also parse as a language pair, since the pair is needed
    // to normalise the preferences.
    const auto pair = LanguagePair::tryFromCanonicalString(*key);
    if (!pair) {
        log_.warning(QStringLiteral("Ignoring invalid current learning course key"), *key);
        return p;
    }
    const auto prefs = p.flashcardLearningPreferences.normalizeForLearningLanguage(scriptBased(pair));
    // A stored key in an older form is rewritten too (once: the next load finds it normalised).
    if (!p.currentLearningCourseKey || *p.currentLearningCourseKey != *key || !(prefs == p.flashcardLearningPreferences)) {
        UserPreference out = p;
        // This also fills in a course key that was derived from currentLanguagePairString; that
        // older field itself is left as it was.
        out.currentLearningCourseKey = *key;
        out.flashcardLearningPreferences = prefs;
        return out;
    }
    return p;
}

// Takes a whole record, not a set of changes. state_ is replaced only after the repository has
// answered, so if saving throws, the old state stays and the exception reaches the caller.
QCoro::Task<void> UserPreferenceService::updateCurrentUserPreferences(UserPreference record) {
    setState(co_await repository_->updateUserPreferences(std::move(record)));
}

// Worked out from state_ on each call, so it follows every state change without a cached copy to
// keep in step.
std::optional<LanguagePair> UserPreferenceService::currentLanguagePair() const {
    const auto key = courseKeyOf(state_);
    if (!key) return std::nullopt;
    return LanguagePair::tryFromCanonicalString(*key);
}

// Saves the key and the preferences adjusted to the new language in one update, so that no record
// pairs the new course with preferences left over from the old one.
QCoro::Task<void> UserPreferenceService::setCurrentLearningCourse(LearningCourse course) {
    const QString key = LegacyLanguagePairNormalizer::normalize(course.courseKeyValue());
    const auto prefs =
        state_.flashcardLearningPreferences.normalizeForLearningLanguage(LocaleX::isScriptBased(course.languagePair().originLanguage));
    // A named task: GCC 12 destroys the temporaries of an awaiting expression twice.
    QCoro::Task<void> update =
        updateCurrentUserPreferences(state_.copyWith({.currentLearningCourseKey = key, .flashcardLearningPreferences = prefs}));
    co_await std::move(update);
}

// Does nothing once a course key is set, so it can be called repeatedly. The record's own pair
// string wins over legacyPair, which is used only when that string is missing or empty, not when
// it is invalid.
QCoro::Task<void> UserPreferenceService::migrateCurrentLanguagePairIfNeeded(std::optional<QString> legacyPair) {
    if (state_.currentLearningCourseKey && !state_.currentLearningCourseKey->isEmpty()) co_return;
    QString text = state_.currentLanguagePairString.value_or(QString());
    if (text.isEmpty()) text = legacyPair.value_or(QString());
    if (text.isEmpty()) co_return;
    const QString key = LegacyLanguagePairNormalizer::normalize(text);
    const auto pair = LanguagePair::tryFromCanonicalString(key);
    // An unreadable text is logged and left in place, so it never becomes the course key.
    if (!pair) {
        log_.warning(QStringLiteral("Skipping invalid current language pair migration"), text);
        co_return;
    }
    const auto prefs = state_.flashcardLearningPreferences.normalizeForLearningLanguage(scriptBased(pair));
    QCoro::Task<void> update =
        updateCurrentUserPreferences(state_.copyWith({.currentLearningCourseKey = key, .flashcardLearningPreferences = prefs}));
    co_await std::move(update);
    log_.info(QStringLiteral("Migrated currentLanguagePair to UserPreference: ") + key);
}

QCoro::Task<void> UserPreferenceService::handleAuthUserChanged(std::optional<QString> userId) {
    // Lets the first load finish, so that the comparison below is made against a loaded record and
    // not the initial defaults.
    co_await ready();
    const QString uid = userId.value_or(QString());
    // No user and an empty uid count as the same, so a repeated sign-out does not load again.
    if (state_.uid.value_or(QString()) == uid) co_return;
    co_await load(uid);
}

QCoro::Task<std::optional<std::int64_t>> UserPreferenceService::incrementAppOpenCountForAuthorizedUser() {
    // Counting before the load would start from the defaults and save a far too low count over the
    // stored one.
    co_await ready();
    const auto user = currentUserPod().user();
    if (!user || user->isAnonymous) {
        log_.info(QStringLiteral("User is not logged in, skipping app open count"));
        co_return std::nullopt;
    }
    // The record may still belong to another user; loading first keeps that user's count from
    // being raised or copied. With a stored count of 4, this user's next value is 5.
    if (state_.uid.value_or(QString()) != user->uid) co_await load(user->uid);
    const std::int64_t count = state_.appOpenCount + 1;
    UserPreference next = state_.copyWith({.appOpenCount = count});
    co_await updateCurrentUserPreferences(std::move(next));
    log_.info(QStringLiteral("App open count updated to %1").arg(count));
    co_return count;
}

QCoro::Task<void> UserPreferenceService::updateLastTimeAskedForReminders() {
    UserPreference next = state_.copyWith({.lastTimeAskedForReminders = clockPod().now()});
    co_await updateCurrentUserPreferences(std::move(next));
}

QCoro::Task<void> UserPreferenceService::setEnableVibration(bool on) {
    UserPreference next = state_.copyWith({.enableVibration = on});
    co_await updateCurrentUserPreferences(std::move(next));
}

QCoro::Task<void> UserPreferenceService::setEnableSoundEffects(bool on) {
    UserPreference next = state_.copyWith({.enableSoundEffects = on});
    co_await updateCurrentUserPreferences(std::move(next));
}

QCoro::Task<void> UserPreferenceService::setEnableSounds(bool on) {
    UserPreference next = state_.copyWith({.enableSounds = on});
    // Switching sounds off also clears the two flashcard options that need sound. Switching them
    // on again does not restore these options.
    if (!on) {
        next.flashcardLearningPreferences =
            next.flashcardLearningPreferences.copyWith({.cardTypeSoundOnly = false, .playTranslation = false});
    }
    co_await updateCurrentUserPreferences(std::move(next));
}

// Shared path of the flashcard setters. It saves prefs as given, without adjusting them to the
// learning language.
QCoro::Task<void> UserPreferenceService::saveLessonPreferences(FlashcardLearningPreferences prefs) {
    // Built before the co_await: GCC 12 destroys a braced temporary of the awaited
    // expression twice.
    UserPreference next = state_.copyWith({.flashcardLearningPreferences = std::move(prefs)});
    co_await updateCurrentUserPreferences(std::move(next));
}

QCoro::Task<void> UserPreferenceService::setPlayingTranslation(bool on) {
    FlashcardLearningPreferences next = state_.flashcardLearningPreferences.copyWith({.playTranslation = on});
    co_await saveLessonPreferences(std::move(next));
}

// A limit out of range is clamped, not rejected. Whether sessions are unlimited stays unchanged.
QCoro::Task<void> UserPreferenceService::setSessionWordsLimit(std::int64_t limit) {
    auto saving = saveLessonPreferences(state_.flashcardLearningPreferences.copyWith(
        {.sessionWordsLimit = LearningSessionLimits::clampLimitedLimit(limit)}));
    co_await std::move(saving);
}

QCoro::Task<void> UserPreferenceService::toggleUnlimitedSession() {
    const auto& p = state_.flashcardLearningPreferences;
    FlashcardLearningPreferences::Changes c{.isUnlimitedSession = !p.isUnlimitedSession};
    // Runs when leaving unlimited mode, as p still holds the old value: the kept limit becomes
    // active again and must be in range. When entering unlimited mode the limit is left alone,
    // ready for the way back.
    if (p.isUnlimitedSession) c.sessionWordsLimit = LearningSessionLimits::clampLimitedLimit(p.sessionWordsLimit);
    auto saving = saveLessonPreferences(p.copyWith(c));
    co_await std::move(saving);
}

// Normalising comes after the toggle, so the rules for the language have the last word on the card
// types.
QCoro::Task<void> UserPreferenceService::toggleFlashcardsLearningType(RepetitionWordCardType type) {
    const bool script = scriptBased(currentLanguagePair());
    const auto prefs =
        state_.flashcardLearningPreferences.copyWithToggleCardType(type).normalizeForLearningLanguage(script);
    UserPreference next = state_.copyWith({.flashcardLearningPreferences = prefs});
    // The counterpart of setEnableSounds(false): sound-only cards cannot work with sounds off, so
    // choosing them turns sounds on in the same update. The check uses the normalised preferences,
    // not the requested type.
    if (prefs.cardTypeSoundOnly && !state_.enableSounds) next = next.copyWith({.enableSounds = true});
    co_await updateCurrentUserPreferences(std::move(next));
}

QCoro::Task<void> UserPreferenceService::toggleLearningOrder() {
    auto saving = saveLessonPreferences(state_.flashcardLearningPreferences.copyWithToggleLearningOrder());
    co_await std::move(saving);
}

QCoro::Task<void> UserPreferenceService::toggleSpacedRepetition() {
    auto saving = saveLessonPreferences(state_.flashcardLearningPreferences.copyWithToggleSpacedRepetition());
    co_await std::move(saving);
}

QCoro::Task<void> UserPreferenceService::setLessonCardDetail(LessonCardDetail detail, CardSide side, bool shown) {
    auto saving = saveLessonPreferences(state_.flashcardLearningPreferences.withCardDetail(detail, side, shown));
    co_await std::move(saving);
}

// The word list settings are a separate part of the record, so this setter and the next two bypass
// saveLessonPreferences.
QCoro::Task<void> UserPreferenceService::setShowWordListTranslations(bool shown) {
    auto saving = updateCurrentUserPreferences(
        state_.copyWith({.wordListPreferences = WordListPreferencesX::withTranslation(state_.wordListPreferences, shown)}));
    co_await std::move(saving);
}

QCoro::Task<void> UserPreferenceService::setWordCardDetailShown(WordCardDetail detail, bool shown) {
    auto saving = updateCurrentUserPreferences(state_.copyWith(
        {.wordListPreferences = WordListPreferencesX::withDetail(state_.wordListPreferences, detail, shown)}));
    co_await std::move(saving);
}

QCoro::Task<void> UserPreferenceService::setPreferredWordListSort(WordIsarSortBy sort) {
    // The inner copy changes only the sort, so the details chosen for the word list are kept.
    auto saving = updateCurrentUserPreferences(
        state_.copyWith({.wordListPreferences = state_.wordListPreferences.copyWith({.preferredSort = sort})}));
    co_await std::move(saving);
}

}  // namespace tavirol
