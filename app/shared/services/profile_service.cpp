/*
 * Keeps the user's profile and learning courses in memory and in step with the local database, the
 * preferences and the server. courseMap_ holds the courses under normalised keys and currentKey_
 * names the current one. The usual path is to migrate or sync, reload the map, then make sure the
 * current key finds a course and load its deck. Work the caller need not wait for is detached,
 * with its failures logged. Listeners hear of changes through `changed`, often from syncLocalDb
 * after the write, and two derived providers pass on just changes of the current course and its
 * language pair.
 */
#include "shared/services/profile_service.h"

#include "api/client_environment.h"
#include "platform/toast_presenter.h"
#include "services/firebase/remote_config.h"
#include "shared/repositories/flashcards_sessions_repository.h"
#include "shared/repositories/learning_courses_repository.h"
#include "shared/repositories/recordings_repository.h"
#include "shared/services/migration_helper.h"
#include "shared/services/term_store_ports.h"
#include "shared/services/user_preference_service.h"
#include "shared/repositories/word_lists_repository.h"
#include "shared/services/words_service.h"

#include <QSet>
#include <algorithm>

namespace tavirol {

const Pod<ProfileService> profileServicePod([] { return std::make_shared<ProfileService>(); });

namespace {

void profileServiceLogError(const DevLogger& log, const QString& line, const std::exception& e) { log.error(line, e); }

// The learned language comes first; callers name that value `origin`.
std::pair<LocaleCode, LocaleCode> canonicalLocales(const LearningCourse& course) {
    const auto [learning, translation] = course.canonicalCodes();
    return {LanguagePair::localeFromCode(learning), LanguagePair::localeFromCode(translation)};
}

// No step stays no step, which is what the remote writer gets when onboarding is over.
std::optional<QString> stepName(std::optional<OnboardingStep> step) {
    if (!step) return std::nullopt;
    return OnboardingEnums::name(*step);
}

}  // namespace

ProfileService::ProfileService()
    : repository_(std::make_shared<ProfileRepository>()),
      courses_(std::make_shared<LearningCoursesService>()),
      profile_(Profile::empty()) {
    // Start-up begins here without being awaited. Later init() calls join this run or return if it
    // has finished.
    [[maybe_unused]] QCoro::Task<void> starting = init();
}

// ---- background steps ----

QCoro::Task<void> ProfileService::guarded(QCoro::Task<void> task, QString failureLine) {
    try {
        // The task was already started by the call that made it; awaiting it here keeps its
        // failure from getting lost.
        co_await std::move(task);
    } catch (const std::exception& e) {
        profileServiceLogError(log_, failureLine, e);
    }
    --background_;
}

void ProfileService::detach(QCoro::Task<void> task, QString failureLine) {
    // Counted before guarded() is called, because a task that is already done makes guarded() run
    // to its end, decrement included, within that call.
    ++background_;
    [[maybe_unused]] QCoro::Task<void> running = guarded(std::move(task), std::move(failureLine));
}

// ---- the course map ----

QString ProfileService::lookupKey(const QString& courseKey) {
    // The one form in which courseMap_ is keyed. Keys differing in case or in legacy spelling meet
    // here, so a lookup with a raw key could miss.
    return LegacyLanguagePairNormalizer::normalize(courseKey).toLower();
}

QString ProfileService::pairKey(const LanguagePair& pair) {
    // Keeps the spelling of the language codes; it has to pass through lookupKey before it is used
    // on the map.
    return LearningCourse::keyValueFor(LocaleX::fullLanguageCode(pair.originLanguage),
                                       LocaleX::fullLanguageCode(pair.translationLanguage));
}

const LearningCourse* ProfileService::findCourse(const QString& lookup) const {
    for (const auto& [key, course] : courseMap_) {
        // The pointer leads into courseMap_ and is void once the map changes. Copy the course
        // before any co_await.
        if (key == lookup) return &course;
    }
    return nullptr;
}

void ProfileService::putCourse(const QString& lookup, LearningCourse course) {
    for (auto& [key, stored] : courseMap_) {
        if (key == lookup) {
            // Replacing in place keeps one entry per key and its position, which matters where the
            // first matching course is taken.
            stored = std::move(course);
            return;
        }
    }
    courseMap_.emplace_back(lookup, std::move(course));
}

void ProfileService::removeCourse(const QString& lookup) {
    std::erase_if(courseMap_, [&](const auto& entry) { return entry.first == lookup; });
}

std::optional<LearningCourse> ProfileService::currentCourse() const {
    if (!currentKey_ || currentKey_->isEmpty()) return std::nullopt;
    const auto* course = findCourse(lookupKey(*currentKey_));
    // A key without a course in the map and a course marked deleted both count as having no
    // current course.
    if (!course || course->deletedAt) return std::nullopt;
    return *course;
}

LearningCourse ProfileService::currentLearningCourse() const {
    if (auto course = currentCourse()) return *course;
    // Builds a stand-alone default course that is not put into the map. Its owner is left unset
    // while nobody is signed in.
    std::optional<QString> owner;
    if (!profile_.uid.isEmpty()) owner = profile_.uid;
    return LearningCourse::fromLanguagePair(LanguagePair::defaultPair(), owner);
}

LanguagePair ProfileService::currentLanguagePair() const {
    if (auto course = currentCourse()) return course->languagePair();
    // The key alone can give the pair while its course is not in the map, for instance before the
    // courses were read. After that comes the first course not marked deleted, then the default
    // pair.
    if (currentKey_ && !currentKey_->isEmpty()) {
        if (auto pair = LanguagePair::tryFromCanonicalString(*currentKey_)) return *pair;
        log_.warning(QStringLiteral("Ignoring invalid current learning course key"), *currentKey_);
    }
    for (const auto& [key, course] : courseMap_) {
        if (!course.deletedAt) return course.languagePair();
    }
    return LanguagePair::defaultPair();
}

std::vector<LearningCourse> ProfileService::courses() const {
    std::vector<LearningCourse> out;
    out.reserve(courseMap_.size());
    for (const auto& [key, course] : courseMap_) out.push_back(course);
    return out;
}

QCoro::Task<void> ProfileService::reloadCourseMap() {
    try {
        QCoro::Task<std::vector<LearningCourse>> reading = courses_->getAll();
        // The read finishes before the map is cleared, and nothing below suspends. Others
        // therefore see the old map or the complete new one, and a failed read leaves the old one
        // in place.
        auto all = co_await std::move(reading);
        // Makes the map's order repeatable and settles duplicates: of two courses with ids 3 and 7
        // under one key, 7 overwrites 3 and takes its place.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        courseMap_.clear();
        for (auto& course : all) {
            // A course without an owner compares as an empty uid, so it is kept while nobody is
            // signed in and left out once someone is.
            if (course.deletedAt || course.userId.value_or(QString()) != profile_.uid) continue;
            // Taken before the move on the next line empties the course.
            const QString lookup = lookupKey(course.courseKeyValue());
            putCourse(lookup, std::move(course));
        }
        emit changed();
        log_.debug(QStringLiteral("Refreshed courses from the local database: ") + QString::number(courseMap_.size()));
    } catch (const std::exception& e) {
        profileServiceLogError(log_, QStringLiteral("Failed to refresh courses from the local database"), e);
    }
}

std::optional<QString> ProfileService::normalizedKey(const std::optional<QString>& key) const {
    if (!key || key->isEmpty()) return std::nullopt;
    const QString normalized = LegacyLanguagePairNormalizer::normalize(*key);
    // A key that cannot be parsed becomes no key, with a warning, so that a fallback can be
    // chosen. The result is normalised but keeps its letter case.
    if (!LearningCourse::tryParseKeyValue(normalized)) {
        log_.warning(QStringLiteral("Ignoring invalid current learning course key"), *key);
        return std::nullopt;
    }
    return normalized;
}

QCoro::Task<void> ProfileService::ensureCurrentLearningCourseIsUsable() {
    currentKey_ = normalizedKey(currentKey_);
    if (currentKey_) {
        if (const auto* found = findCourse(lookupKey(*currentKey_))) {
            // Copied because `found` points into the map, which may be reloaded during the waits
            // below.
            const LearningCourse course = *found;
            // The key found the course despite a different spelling, such as its letter case. The
            // course's own spelling is adopted and stored.
            if (course.courseKeyValue() != *currentKey_) {
                currentKey_ = course.courseKeyValue();
                QCoro::Task<void> storing = userPreferencesPod().setCurrentLearningCourse(course);
                co_await std::move(storing);
            }
            QCoro::Task<void> loading = wordsServicePod().loadDeckForCourse(course);
            co_await std::move(loading);
            co_return;
        }
        // With no courses loaded nothing could replace the key, so it is kept for a later check
        // after the next reload.
        if (courseMap_.empty()) co_return;
    }
    // Reached with no usable key, or with a key that matches none of the courses.
    if (!courseMap_.empty()) {
        QCoro::Task<void> fallback = selectFallbackCurrentLearningCourse();
        co_await std::move(fallback);
    }
}

QCoro::Task<void> ProfileService::selectFallbackCurrentLearningCourse() {
    if (!courseMap_.empty()) {
        auto sorted = courses();
        // The most recently updated course wins. The sort is stable, so for equal times the one
        // earlier in the map is taken.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.updatedAt > b.updatedAt; });
        const LearningCourse course = sorted.front();
        QCoro::Task<void> storing = userPreferencesPod().setCurrentLearningCourse(course);
        co_await std::move(storing);
        // Set after the preference was stored: if storing throws, the cached key stays as it was.
        currentKey_ = course.courseKeyValue();
        QCoro::Task<void> loading = wordsServicePod().loadDeckForCourse(course);
        co_await std::move(loading);
        emit recordingsInvalidated();
    }
    // Sent with an empty map too; in that case nothing was selected and the key is unchanged.
    emit changed();
}

QCoro::Task<void> ProfileService::setupCoursesWatch() {
    // Dropping the old context object first keeps a repeated set-up from working beside an earlier
    // watch.
    coursesWatch_.reset();
    try {
        QCoro::Task<std::shared_ptr<isar::Isar>> opening = isarServicePod().isar();
        auto db = co_await std::move(opening);
        coursesWatch_ = std::make_unique<QObject>();
        db->collection<LearningCourse>().watchLazy(coursesWatch_.get(), [this] {
            // The callback cannot await, so the refresh is detached.
            detach(onCoursesChanged(), QStringLiteral("Failed to refresh the courses after a change"));
        });
        log_.debug(QStringLiteral("Watching the learning courses"));
    } catch (const std::exception& e) {
        // Not passed on, so start-up still completes, without the live refresh.
        profileServiceLogError(log_, QStringLiteral("Failed to set up the watch of the learning courses"), e);
    }
}

QCoro::Task<void> ProfileService::onCoursesChanged() {
    // The map must be reloaded first, since the check below looks the current key up in it.
    QCoro::Task<void> reloading = reloadCourseMap();
    co_await std::move(reloading);
    QCoro::Task<void> ensuring = ensureCurrentLearningCourseIsUsable();
    co_await std::move(ensuring);
}

// ---- start-up ----

QCoro::Task<void> ProfileService::init() {
    if (initialized_) co_return;
    // Concurrent callers share one run, so the start-up sequence does not run twice side by side.
    if (!pendingInit_) {
        pendingInit_ = std::make_shared<SharedRun>(QStringLiteral("init"));
        [[maybe_unused]] QCoro::Task<void> running = runInit(pendingInit_);
    }
    // runInit starts within the call above and, if nothing suspends, has already reset the member
    // by now.
    if (!pendingInit_) co_return;  // the run ended at once
    // A pointer of its own, because runInit clears the member before it wakes the waiters.
    const auto run = pendingInit_;
    QCoro::Task<void> settling = run->settle();
    co_await std::move(settling);
}

QCoro::Task<void> ProfileService::runInit(std::shared_ptr<SharedRun> run) {
    std::exception_ptr failure;
    try {
        QCoro::Task<void> sequence = startupSequence();
        co_await std::move(sequence);
    } catch (const std::exception& e) {
        profileServiceLogError(log_, QStringLiteral("Failed to init profile"), e);
        failure = std::current_exception();
    }
    // Cleared before finish() so that a waiter calling init() again after a failure starts a new
    // run and does not join the ended one. The comparison spares a newer run.
    if (pendingInit_ == run) pendingInit_.reset();
    run->finish(failure);
}

QCoro::Task<void> ProfileService::startupSequence() {
    if (initialized_) co_return;
    QCoro::Task<std::optional<Profile>> reading = repository_->getCurrentProfile();
    const auto stored = co_await std::move(reading);
    // The profile is read before the courses because reloadCourseMap filters them by its uid.
    profile_ = stored.value_or(Profile::empty());
    QCoro::Task<void> reloading = reloadCourseMap();
    co_await std::move(reloading);
    auto& prefs = userPreferencesPod();
    QCoro::Task<void> ready = prefs.ready();
    co_await std::move(ready);
    // The old language pair is migrated before the current key is read, so that the key can come
    // from it.
    QCoro::Task<void> migrating = prefs.migrateCurrentLanguagePairIfNeeded(profile_.currentLanguagePairString);
    co_await std::move(migrating);
    currentKey_ = prefs.state().currentLearningCourseKey;
    QCoro::Task<void> ensuring = ensureCurrentLearningCourseIsUsable();
    co_await std::move(ensuring);
    QCoro::Task<void> watching = setupCoursesWatch();
    co_await std::move(watching);
    // Set last: if an earlier step throws, the flag stays off and the next init() goes through the
    // sequence again.
    initialized_ = true;
    log_.info(QStringLiteral("Profile initialised for ") + (profile_.uid.isEmpty() ? QStringLiteral("nobody") : profile_.uid));
    emit changed();
}

void ProfileService::updateCachedCurrentLearningCourseKey(std::optional<QString> key) {
    // Changes the cached key alone; the preferences are not written here.
    currentKey_ = normalizedKey(key);
    emit changed();
}

QCoro::Task<void> ProfileService::handleUserChange(std::optional<SignedInUser> user) {
    auto& prefs = userPreferencesPod();
    std::optional<QString> uid;
    if (user) uid = user->uid;
    // The preferences go first, because the current key read below has to be the one of the new
    // user.
    QCoro::Task<void> loadingPrefs = prefs.handleAuthUserChanged(uid);
    co_await std::move(loadingPrefs);
    updateCachedCurrentLearningCourseKey(prefs.state().currentLearningCourseKey);
    // After a sign-out just the preferences and the key have changed; the profile and the courses
    // are left to clearProfile.
    if (!user) co_return;
    // Start-up assigns the stored profile to profile_, so it must be over before the signed-in
    // user is bound, or it would overwrite that user.
    QCoro::Task<void> starting = init();
    co_await std::move(starting);
    QCoro::Task<void> binding = bindAuthenticatedUser(*user);
    co_await std::move(binding);
    const auto course = currentCourse();
    if (!course) {
        // The deck would otherwise still show the terms of an earlier course.
        wordsServicePod().clearDeckForUnresolvedCourse();
        co_return;
    }
    QCoro::Task<void> loading = wordsServicePod().loadDeckForCourse(*course);
    co_await std::move(loading);
    warmUpCurrentLanguagePairIfNeeded(course->languagePair());
}

QCoro::Task<void> ProfileService::bindAuthenticatedUser(SignedInUser user) {
    // Kept in a variable, since profile_ already carries the new uid when it is asked again at the
    // end.
    const bool changedUser = profile_.uid != user.uid;
    if (changedUser) {
        const Profile previous = profile_;
        profile_ = Profile::empty(user.uid);
        // An anonymous user who is still in onboarding continues where the previous profile stood.
        // Any other change of user starts from an empty profile.
        if (user.isAnonymous && previous.onboardingStep) {
            profile_.onboardingStep = previous.onboardingStep;
            profile_.onboardingData = previous.onboardingData;
        }
        // Emptied right away, so that the previous user's courses are not shown during the waits
        // below.
        courseMap_.clear();
        emit changed();
    } else {
        profile_ = profile_.copyWith(user.uid);
    }
    // The migration comes before the reload, so that the map is read with its results already
    // stored.
    QCoro::Task<void> migrating = migrateCurrentUserWordsToLearningCourses();
    co_await std::move(migrating);
    QCoro::Task<void> reloading = reloadCourseMap();
    co_await std::move(reloading);
    QCoro::Task<void> ensuring = ensureCurrentLearningCourseIsUsable();
    co_await std::move(ensuring);
    if (changedUser) {
        QCoro::Task<void> saving = syncLocalDb();
        co_await std::move(saving);
    }
}

QCoro::Task<void> ProfileService::migrateCurrentUserWordsToLearningCourses() {
    // Copied, as profile_ may change to another user while this waits.
    const QString uid = profile_.uid;
    if (uid.isEmpty()) co_return;
    try {
        QCoro::Task<std::shared_ptr<isar::Isar>> opening = isarServicePod().isar();
        auto db = co_await std::move(opening);
        // Looked for by a worker: the terms are linked here only when it finds some.
        QCoro::Task<bool> looking = MigrationHelper::hasWordsWithoutCourseOfUser(*db, uid);
        const bool unlinked = co_await std::move(looking);
        // The linking call is made just when the worker found terms without a course; otherwise
        // the count is 0 and nothing is logged.
        const auto words = unlinked ? MigrationHelper::migrateWordsToLearningCoursesForUser(*db, uid) : 0;
        if (words > 0) {
            log_.info(QStringLiteral("Migrated ") + QString::number(words) +
                      QStringLiteral(" words to LearningCourses for current user"));
        }
        // This and the next two steps take no user id and run whether or not terms were linked.
        const auto lists = MigrationHelper::linkWordListsToLearningCoursesIfNeeded(*db);
        if (lists > 0) log_.info(QStringLiteral("Linked ") + QString::number(lists) + QStringLiteral(" word lists to LearningCourses"));
        const auto sessions = MigrationHelper::linkFlashcardsSessionsToLearningCoursesIfNeeded(*db);
        if (sessions > 0) {
            log_.info(QStringLiteral("Linked ") + QString::number(sessions) +
                      QStringLiteral(" flashcards sessions to LearningCourses"));
        }
        const auto recordings = MigrationHelper::linkAudioRecordingsToLearningCoursesIfNeeded(*db);
        if (recordings > 0) {
            log_.info(QStringLiteral("Linked ") + QString::number(recordings) +
                      QStringLiteral(" audio recordings to LearningCourses"));
        }
    } catch (const std::exception& e) {
        // Logged and not passed on, so callers go on to reload the courses as they are.
        profileServiceLogError(log_, QStringLiteral("Failed to migrate current user data to LearningCourses"), e);
    }
}

QCoro::Task<void> ProfileService::refreshCoursesAfterSync() {
    // The same three steps as in bindAuthenticatedUser, for an unchanged user whose data arrived
    // through a sync.
    QCoro::Task<void> migrating = migrateCurrentUserWordsToLearningCourses();
    co_await std::move(migrating);
    QCoro::Task<void> reloading = reloadCourseMap();
    co_await std::move(reloading);
    QCoro::Task<void> ensuring = ensureCurrentLearningCourseIsUsable();
    co_await std::move(ensuring);
    log_.debug(QStringLiteral("Courses refreshed after background sync"));
}

QCoro::Task<void> ProfileService::refreshRemoteBootstrap(SignedInUser user) {
    // Both run together; the first failure is passed on once both have ended.
    QCoro::Task<void> lastLogin = profileRemoteWriterPod().updateLastLoginAt();
    QCoro::Task<void> restoring = restoreUserData(user.uid);
    // Collected and not thrown at once, so that the second task is still awaited when the first
    // fails.
    std::exception_ptr failure;
    try {
        co_await std::move(lastLogin);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(restoring);
    } catch (...) {
        // If both fail, the failure of the last-login update is the one passed on, even if the
        // restore failed earlier.
        if (!failure) failure = std::current_exception();
    }
    // Thrown before the lines below, so a failed bootstrap does not save the profile.
    if (failure) std::rethrow_exception(failure);
    // Detached, so that loading the words does not delay saving the profile.
    detach(ensureWordsForLanguagePair(currentLanguagePair()), QStringLiteral("Failed to load auxiliary words"));
    QCoro::Task<void> saving = syncLocalDb();
    co_await std::move(saving);
}

QCoro::Task<void> ProfileService::restoreUserData(QString uid) {
    QCoro::Task<Profile> restoring = profileRemoteWriterPod().restoreUserData(profile_.copyWith(uid));
    // A failure here reaches the caller, unlike one of the course sync below.
    profile_ = co_await std::move(restoring);
    // The local courses of the restored user are shown first, so they are there even if the server
    // cannot be reached.
    QCoro::Task<void> reloading = reloadCourseMap();
    co_await std::move(reloading);
    try {
        QCoro::Task<void> syncing = courses_->initializeSync();
        co_await std::move(syncing);
        log_.info(QStringLiteral("Learning courses initialized with server"));
        // Read a second time to pick up what the sync wrote to the local database.
        QCoro::Task<void> again = reloadCourseMap();
        co_await std::move(again);
        QCoro::Task<void> ensuring = ensureCurrentLearningCourseIsUsable();
        co_await std::move(ensuring);
        log_.debug(QStringLiteral("Refreshed courses after server sync"));
    } catch (const std::exception& e) {
        profileServiceLogError(log_, QStringLiteral("Failed to initialize courses sync"), e);
    }
}

// ---- the current course ----

QCoro::Task<LearningCourse> ProfileService::setCurrentLearningCourse(LearningCourse course) {
    QCoro::Task<LearningCourse> ensuring =
        courses_->ensureCourseByCodes(course.learningLanguageCode, course.translationLanguageCode);
    // The stored course is used from here on, not the argument, which may be a fresh one without a
    // record.
    const LearningCourse stored = co_await std::move(ensuring);
    // Entered at once, without waiting for the database watch, so that the key set below finds its
    // course.
    putCourse(lookupKey(stored.courseKeyValue()), stored);
    QCoro::Task<void> storing = userPreferencesPod().setCurrentLearningCourse(stored);
    co_await std::move(storing);
    currentKey_ = stored.courseKeyValue();
    termStoreEventsPod().logSetLanguagePair(stored.languagePair());
    const auto [origin, translation] = canonicalLocales(stored);
    // Asked before any loading starts, since the answer decides what is loaded separately below.
    const bool healthy = dictionaryWordsPod().isDictionaryHealthyForPair(origin, translation);
    QCoro::Task<void> loading = wordsServicePod().loadDeckForCourse(stored);
    co_await std::move(loading);
    emit recordingsInvalidated();
    std::vector<LocaleCode> skip;
    // An unhealthy pair gets a load of its own, and its two languages are left out of the general
    // preload. With English-German current and English-French as another course, that leaves
    // French. For a healthy pair nothing is skipped.
    if (!healthy) {
        detach(ensureWordsForLanguagePair(stored.languagePair()), QStringLiteral("Failed to load auxiliary words"));
        skip = {stored.originLocale(), stored.translationLocale()};
    }
    detach(preloadAllUserLanguagePairs(std::move(skip)), QStringLiteral("Failed to preload all user language pairs"));
    // Besides saving, this sends `changed` once the write is done; this method does not emit it
    // itself.
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
    co_return stored;
}

QCoro::Task<LearningCourse> ProfileService::setCurrentLanguagePair(LanguagePair pair) {
    // An empty uid becomes no owner, matching how reloadCourseMap compares owners.
    std::optional<QString> owner;
    if (!profile_.uid.isEmpty()) owner = profile_.uid;
    QCoro::Task<LearningCourse> setting = setCurrentLearningCourse(LearningCourse::fromLanguagePair(pair, owner));
    co_return co_await std::move(setting);
}

QCoro::Task<void> ProfileService::ensureWordsForLanguagePair(LanguagePair pair) {
    try {
        QCoro::Task<void> loading = dictionaryWordsPod().ensureWordsForLocales({pair.originLanguage, pair.translationLanguage});
        co_await std::move(loading);
        // Sent just after a successful load, so that views waiting for the words refresh.
        emit changed();
    } catch (const std::exception& e) {
        profileServiceLogError(pairLog_, QStringLiteral("Failed to load auxiliary words for language pair: ") + LanguagePairX::stringValue(pair),
                 e);
    }
}

QCoro::Task<void> ProfileService::preloadAllUserLanguagePairs(std::vector<LocaleCode> skipLocales) {
    try {
        // Serves both to skip and to remove repeats: English-German and English-French yield
        // English, German and French once each.
        QSet<QString> taken;
        for (const auto& locale : skipLocales) taken.insert(LocaleX::fullLanguageCode(locale));
        std::vector<LocaleCode> locales;
        for (const auto& [key, course] : courseMap_) {
            // The list is complete before the first wait, so later changes of the map do not
            // disturb the loop.
            const auto [origin, translation] = canonicalLocales(course);
            for (const auto& locale : {origin, translation}) {
                const QString tag = LocaleX::fullLanguageCode(locale);
                if (taken.contains(tag)) continue;
                taken.insert(tag);
                locales.push_back(locale);
            }
        }
        if (!locales.empty()) {
            log_.debug(QStringLiteral("Preloading auxiliary words for ") + QString::number(locales.size()) +
                       QStringLiteral(" locales"));
            QCoro::Task<void> loading = dictionaryWordsPod().ensureWordsForLocales(std::move(locales));
            co_await std::move(loading);
            log_.debug(QStringLiteral("Background preloading completed"));
        }
    } catch (const std::exception& e) {
        profileServiceLogError(log_, QStringLiteral("Failed to preload all user language pairs"), e);
    }
}

void ProfileService::warmUpCurrentLanguagePairIfNeeded(LanguagePair pair) {
    // With neither a key nor a course there is no choice of the user to load words for.
    if ((!currentKey_ || currentKey_->isEmpty()) && courseMap_.empty()) return;
    if (!dictionaryWordsPod().isDictionaryHealthyForPair(pair.originLanguage, pair.translationLanguage)) {
        detach(ensureWordsForLanguagePair(pair), QStringLiteral("Failed to load auxiliary words"));
    }
}

QCoro::Task<void> ProfileService::syncLocalDb() {
    // Without a uid there is no profile to keep, so the stored one is deleted. Signing out and
    // clearing can therefore end in the same call.
    if (!profile_.uid.isEmpty()) {
        QCoro::Task<void> writing = repository_->updateProfile(profile_);
        co_await std::move(writing);
    } else {
        QCoro::Task<void> removing = repository_->deleteProfile();
        co_await std::move(removing);
    }
    // Many setters do not emit `changed` themselves and depend on this one. It is not sent when
    // the write throws.
    emit changed();
}

// ---- language pairs ----

std::vector<LanguagePair> ProfileService::languagePairs() const {
    std::vector<LanguagePair> out;
    for (const auto& [key, course] : courseMap_) {
        if (!course.deletedAt) out.push_back(course.languagePair());
    }
    return out;
}

bool ProfileService::languagePairExists(const LanguagePair& pair) const {
    return findCourse(lookupKey(pairKey(pair))) != nullptr;
}

QCoro::Task<void> ProfileService::addLanguagePair(LanguagePair pair) {
    // A known pair is left alone; it is not made the current one either.
    if (languagePairExists(pair)) co_return;
    try {
        // Adding a pair this way also makes it current, whereas addLanguagePairs leaves the
        // current course as it is.
        QCoro::Task<LearningCourse> setting = setCurrentLanguagePair(pair);
        co_await std::move(setting);
        // Pushed after the course was stored locally; a failure above skips the push and the
        // event.
        detach(courses_->pushToServer(), QStringLiteral("Failed to push the learning courses"));
        termStoreEventsPod().logNewLanguagePair(pair);
    } catch (const std::exception& e) {
        profileServiceLogError(log_, QStringLiteral("Error while storing to profile DB"), e);
    }
    detach(preloadAllUserLanguagePairs(), QStringLiteral("Failed to preload all user language pairs"));
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

QCoro::Task<std::int64_t> ProfileService::addLanguagePairs(std::vector<LanguagePair> pairs) {
    if (pairs.empty()) co_return 0;
    std::vector<LanguagePair> fresh;
    for (const auto& pair : pairs) {
        if (!languagePairExists(pair)) fresh.push_back(pair);
    }
    if (fresh.empty()) co_return 0;
    try {
        for (const auto& pair : fresh) termStoreEventsPod().logNewLanguagePair(pair);
    } catch (const std::exception& e) {
        profileServiceLogError(log_, QStringLiteral("Error while storing language pairs to profile DB"), e);
    }
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
    detach(preloadAllUserLanguagePairs(), QStringLiteral("Failed to preload all user language pairs"));
    for (const auto& pair : fresh) {
        QCoro::Task<LearningCourse> ensuring = courses_->ensureCourse(pair);
        // A failure here goes to the caller, and the courses ensured before it stay in the map.
        const LearningCourse course = co_await std::move(ensuring);
        putCourse(lookupKey(course.courseKeyValue()), course);
    }
    emit changed();
    detach(courses_->pushToServer(), QStringLiteral("Failed to push the learning courses"));
    // The number of new pairs: for three pairs of which one is known, 2.
    co_return static_cast<std::int64_t>(fresh.size());
}

QCoro::Task<void> ProfileService::addLearningCourseFromOnboarding(LearningCourse course) {
    QCoro::Task<LearningCourse> setting = setCurrentLearningCourse(std::move(course));
    // Unlike in addLanguagePair, a failure is not caught here, so the onboarding caller sees it.
    const LearningCourse stored = co_await std::move(setting);
    detach(courses_->pushToServer(), QStringLiteral("Failed to push the learning courses"));
    // The course's own two languages are left out, as setCurrentLearningCourse has dealt with
    // them.
    detach(preloadAllUserLanguagePairs({stored.originLocale(), stored.translationLocale()}),
           QStringLiteral("Failed to preload all user language pairs"));
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

QCoro::Task<void> ProfileService::deleteCourseScopedLocalData(LearningCourse course) {
    // The deletions select by user and course id, so without either there is nothing they could
    // match.
    if (course.id == kUnsavedRecordId || profile_.uid.isEmpty()) co_return;
    // One copy for all steps: the profile may change during the waits, and the later deletions
    // must still concern the same user.
    const QString uid = profile_.uid;
    // The first failure skips the remaining steps and goes to the caller. Both callers delete the
    // course itself afterwards, so it then stays, together with what was not deleted.
    QCoro::Task<void> terms = wordsServicePod().deleteAllUserLearningCourseTerms(course);
    co_await std::move(terms);
    WordListsRepository lists;
    QCoro::Task<std::int64_t> deletingLists = lists.deleteByUserIdAndCourseId(uid, course.id);
    co_await std::move(deletingLists);
    FlashcardsSessionsRepository sessions;
    QCoro::Task<std::int64_t> deletingSessions = sessions.deleteByUserIdAndCourseId(uid, course.id);
    co_await std::move(deletingSessions);
    RecordingsRepository recordings;
    QCoro::Task<std::int64_t> deletingRecordings = recordings.deleteByUserIdAndCourseId(uid, course.id);
    co_await std::move(deletingRecordings);
}

QCoro::Task<void> ProfileService::removeLanguagePair(LanguagePair pair) {
    // One pair has to remain, so the removal is refused with a toast.
    if (languagePairs().size() == 1) {
        toastPresenterPod().showInfoToast(uiTranslatorPod().translate(kLastPairToastKey));
        co_return;
    }
    const QString key = pairKey(pair);
    const QString pairText = LanguagePairX::stringValue(pair);
    // Determined before anything is deleted, because currentCourse looks in the map the course is
    // about to leave.
    const auto current = currentCourse();
    const bool wasCurrent = current && current->courseKeyValue().toLower() == key.toLower();
    try {
        LearningCoursesRepository repo;
        QCoro::Task<std::optional<LearningCourse>> finding =
            repo.findByCodes(LocaleX::fullLanguageCode(pair.originLanguage),
                             LocaleX::fullLanguageCode(pair.translationLanguage), profile_.uid);
        // Read from the database and not the map, to get the stored record and its id for the
        // deletions.
        const auto course = co_await std::move(finding);
        if (!course) {
            pairLog_.warning(QStringLiteral("Course not found for deletion: ") + pairText);
        } else {
            QCoro::Task<void> local = deleteCourseScopedLocalData(*course);
            co_await std::move(local);
            QCoro::Task<void> deleting = courses_->deleteCourseCompletely(*course);
            co_await std::move(deleting);
            pairLog_.debug(QStringLiteral("Deleted course: ") + pairText + QStringLiteral(" (id: ") +
                           QString::number(course->id) + QStringLiteral(")"));
        }
    } catch (const std::exception& e) {
        profileServiceLogError(pairLog_, QStringLiteral("Failed to delete course for ") + pairText, e);
    }
    // Runs as well when no record was found, so that an entry without a record goes too.
    removeCourse(lookupKey(key));
    termStoreEventsPod().logRemoveLanguagePair(pair);
    if (wasCurrent) {
        // Chosen after the removal, or the removed course could be picked again.
        QCoro::Task<void> fallback = selectFallbackCurrentLearningCourse();
        co_await std::move(fallback);
    }
    emit changed();
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
    detach(preloadAllUserLanguagePairs(), QStringLiteral("Failed to preload all user language pairs"));
}

QCoro::Task<void> ProfileService::resetLanguages() {
    const auto current = currentCourse();
    // Copies, because the loop below waits and erases entries of the map it would otherwise be
    // walking through.
    std::vector<std::pair<QString, LearningCourse>> selected;
    for (const auto& entry : courseMap_) {
        // Everything but the current course is selected; without a current course that means all
        // of them.
        if (!current || entry.second.courseKeyValue() != current->courseKeyValue()) selected.push_back(entry);
    }
    for (const auto& [lookup, course] : selected) {
        const QString label = course.originalLegacyLanguagePair.value_or(course.normalizedLanguagePair);
        try {
            QCoro::Task<void> local = deleteCourseScopedLocalData(course);
            co_await std::move(local);
            QCoro::Task<void> deleting = courses_->deleteCourseCompletely(course);
            co_await std::move(deleting);
            // Taken from the map after its deletion succeeded. A course that fails stays there,
            // and the loop goes on to the next.
            removeCourse(lookup);
            log_.debug(QStringLiteral("Deleted course: ") + label);
        } catch (const std::exception& e) {
            profileServiceLogError(log_, QStringLiteral("Failed to delete course: ") + label, e);
        }
    }
    emit changed();
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
    detach(preloadAllUserLanguagePairs(), QStringLiteral("Failed to preload all user language pairs"));
}

// ---- profile fields ----

void ProfileService::setNotificationTime(std::int64_t newTime, std::optional<std::int64_t> previousTime) {
    // Set before the writes below, since syncLocalDb stores profile_ as it stands.
    profile_.notificationTime = newTime;
    auto& writer = profileRemoteWriterPod();
    // With local reminders the new time is just saved; otherwise the update also gets the previous
    // time. The backend is patched in both cases.
    if (remoteConfigPod().areLocalRemindersEnabled()) {
        detach(writer.saveNotificationTime(newTime), QStringLiteral("Failed to save notification time"));
    } else {
        detach(writer.updateNotificationTime(newTime, previousTime), QStringLiteral("Failed to update notification time"));
    }
    detach(writer.patchNotificationTime(newTime), QStringLiteral("Failed to sync notification time to backend"));
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

void ProfileService::setOnboardingStep(OnboardingStep step) {
    // The final step is stored as no step, so a finished onboarding looks the same here as after
    // completeOnboarding.
    if (step == OnboardingStep::finalRedirection) {
        profile_.onboardingStep.reset();
    } else {
        profile_.onboardingStep = step;
    }
    detach(profileRemoteWriterPod().updateProfileOnboardingStep(stepName(profile_.onboardingStep)),
           QStringLiteral("Failed to store the onboarding step"));
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

void ProfileService::completeOnboarding() {
    profile_.onboardingStep.reset();
    detach(profileRemoteWriterPod().updateProfileOnboardingStep(std::nullopt),
           QStringLiteral("Failed to store the onboarding step"));
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

void ProfileService::updateOnboardingData(OnboardingData data) {
    // Kept in the local profile alone; unlike the step, the data is not handed to the remote
    // writer here.
    profile_.onboardingData = std::move(data);
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

void ProfileService::increaseSwipeSessionsCount() {
    profile_.swipeSessionsCount += 1;
    // One copy, so that the remote count and the comparison below use the same value.
    const auto count = profile_.swipeSessionsCount;
    auto& writer = profileRemoteWriterPod();
    detach(writer.updateSwipeSessionsCount(count), QStringLiteral("Failed to store the lesson count"));
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
    // Tests for equality, so with a configured 5 the event is logged at the fifth session and not
    // at the sixth.
    if (count == remoteConfigPod().getNOfCompletedSessionsToLogInFacebook()) {
        termStoreEventsPod().logNSessionsCompleted(count);
    }
    detach(writer.saveLastSwipeSessionDate(), QStringLiteral("Failed to store the last lesson date"));
}

bool ProfileService::isTimeToAskForReviewAfterLearningSession() const {
    // The count already includes the session just ended if increaseSwipeSessionsCount ran first,
    // so the question comes after the second and the eighth.
    return profile_.swipeSessionsCount == 2 || profile_.swipeSessionsCount == 8;
}

void ProfileService::setLastReviewRequestDate(Instant date) {
    profile_.lastReviewRequestDate = date;
    detach(profileRemoteWriterPod().setLastReviewRequestDate(date), QStringLiteral("Failed to store the review date"));
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

void ProfileService::addCollectionIdToRecent(QString id) {
    std::vector<QString> ids = recentCollections();
    // An id already in the list keeps its place and is not moved to the end.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    // At most one id was added, so dropping the oldest at the front is enough. With a limit of 3,
    // adding d to a, b, c leaves b, c, d.
    if (ids.size() > kMaxRecentCollections) ids.erase(ids.begin());
    profile_.recentCollectionsIds = std::move(ids);
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

void ProfileService::clearProfile() {
    detach(repository_->deleteProfile(), QStringLiteral("Failed to delete the profile"));
    profile_ = Profile::empty();
    courseMap_.clear();
    // With the uid now empty this takes the deleting branch and then sends `changed`, which tells
    // listeners that the profile is gone.
    detach(syncLocalDb(), QStringLiteral("Failed to save the profile"));
}

// ---- derived providers ----

const Pod<CurrentLearningCourse> currentLearningCourseProvider([] { return std::make_shared<CurrentLearningCourse>(); });
const Pod<CurrentLanguagePair> currentLanguagePairProvider([] { return std::make_shared<CurrentLanguagePair>(); });

CurrentLearningCourse::CurrentLearningCourse() {
    auto profile = profileServicePod.get();
    value_ = profile->currentLearningCourse();
    // The connection belongs to the profile service, so a strong pointer to it in the handler
    // would keep the service alive for good.
    connect(profile.get(), &ProfileService::changed, this, [this, weak = std::weak_ptr(profile)] {
        const auto p = weak.lock();
        if (!p) return;
        auto next = p->currentLearningCourse();
        // The service sends `changed` for many reasons, such as loaded words or a saved profile.
        // Listeners here hear it just when the current course differs.
        if (next == value_) return;
        value_ = std::move(next);
        emit changed();
    });
}

CurrentLanguagePair::CurrentLanguagePair() {
    auto course = currentLearningCourseProvider.get();
    value_ = course->value().languagePair();
    // Built on the course provider and not on the profile service, so it reacts to real course
    // changes alone.
    connect(course.get(), &CurrentLearningCourse::changed, this, [this, weak = std::weak_ptr(course)] {
        const auto c = weak.lock();
        if (!c) return;
        auto next = c->value().languagePair();
        // A course can change in other fields while its two languages stay the same; that is not
        // passed on.
        if (next == value_) return;
        value_ = std::move(next);
        emit changed();
    });
}

}  // namespace tavirol
