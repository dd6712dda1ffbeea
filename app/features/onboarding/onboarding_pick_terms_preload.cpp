/*
 * Loads word suggestions for the onboarding pick step in the background and tells whether there
 * are enough of them. Requests go through startTask, which builds a key from the inputs and calls
 * begin when that key is new; begin clears the old results and launches preload, which publishes
 * only while its key is still current. hasAvailable waits for that run, repeats a failed one once
 * and then judges the result, and paramsFor hands the suggestions on. The coroutines can outlive
 * the controller, so they check a shared alive flag after waiting, before using members. The word
 * helpers at the end are independent of this.
 */
#include "features/onboarding/onboarding_pick_terms_preload.h"

#include "features/onboarding/onboarding_ports.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/remote_config.h"

#include <QCoroSignal>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace tavirol {

namespace {
QString preloadJoined(const std::vector<QString>& parts) {
    QStringList list;
    for (const auto& p : parts) list << p;
    return list.join(QLatin1Char(','));
}

// A setting that cannot be read counts as off, so the preload goes on with the level search
// instead of failing.
bool onboardingInterestPicksEnabled() {
    try {
        return remoteConfigPod().isOnboardingInterestPicksEnabled();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

OnboardingPickTermsPreloadController::OnboardingPickTermsPreloadController(int targetCount, bool useInterestPicks,
                                                                           bool warmUpPictures, QObject* parent)
    : QObject(parent), targetCount_(targetCount), useInterestPicks_(useInterestPicks), warmUpPictures_(warmUpPictures) {}

// Coroutines still waiting hold their own copy of the alive_ pointer; clearing the flag tells them
// that the members are gone.
OnboardingPickTermsPreloadController::~OnboardingPickTermsPreloadController() { *alive_ = false; }

QCoro::Task<std::optional<OnboardingPickTermsPreloadController::Request>> OnboardingPickTermsPreloadController::buildRequest(
    std::vector<QString> levels, std::optional<LearningCourse> course, std::optional<QString> proficiency,
    std::vector<QString> interests) {
    // Without a course or a proficiency there is no request, and startTask then leaves the current
    // suggestions as they are.
    if (!course || !proficiency) co_return std::nullopt;
    auto source = onboardingPickTermsSourcePod.get();
    auto reading = source->deckSenseIds(*course);
    std::vector<std::int64_t> ids = co_await reading;
    // Dropping ids below 1 and sorting the rest makes the key independent of the reading order: 7,
    // 0, 3 and 3, 7 both end as "3,7".
    std::erase_if(ids, [](std::int64_t id) { return id < 1; });
    std::sort(ids.begin(), ids.end());
    QStringList idTexts;
    for (auto id : ids) idTexts << QString::number(id);

    QStringList parts{course->courseKeyValue(), *proficiency, preloadJoined(levels)};
    // Interests enter the key only when they affect the search; otherwise changing them would
    // restart an identical preload. Levels and interests are joined in the order given, so a
    // different order makes a different key.
    if (useInterestPicks_) parts << preloadJoined(interests);
    parts << QString::number(targetCount_) << idTexts.join(QLatin1Char(','));
    co_return Request{parts.join(QLatin1Char('|')), std::move(*course), std::move(levels),
                      useInterestPicks_ ? std::move(interests) : std::vector<QString>{}, std::move(ids)};
}

void OnboardingPickTermsPreloadController::start(std::vector<QString> levels, std::optional<LearningCourse> course,
                                                 std::optional<QString> proficiency, std::vector<QString> interests) {
    auto task = startTask(std::move(levels), std::move(course), std::move(proficiency), std::move(interests));
    cloud_support::startDetached(std::move(task), log_, QStringLiteral("The onboarding term preload failed"));
}

QCoro::Task<void> OnboardingPickTermsPreloadController::startTask(std::vector<QString> levels, std::optional<LearningCourse> course,
                                                                  std::optional<QString> proficiency,
                                                                  std::vector<QString> interests) {
    // Taken before the wait, so of two overlapping calls only the later can begin a preload. If
    // the first holds 1 and the second raises the counter to 2, the first finds 1 != 2 and stops,
    // whichever deck read finishes first.
    const std::uint64_t generation = ++generation_;
    const auto alive = alive_;
    std::optional<Request> request;
    try {
        auto building = buildRequest(std::move(levels), std::move(course), std::move(proficiency), std::move(interests));
        request = co_await building;
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        log_.error(QStringLiteral("Failed to preload onboarding pick terms"), LogError(e));
        co_return;
    }
    // alive has to be tested first, because the other tests read members. An unchanged key keeps
    // the present run or result, even a failed one; repeating a failure is left to hasAvailable.
    if (!*alive || generation != generation_ || !request || request->key == currentKey_) co_return;
    begin(std::move(*request), true);
}

// Runs without suspending, so the new key and the cleared state are in place before the preload
// starts, and an older run with another key can no longer publish. The retry passes false for
// clearRetried, which keeps retried_ set and limits it to one.
void OnboardingPickTermsPreloadController::begin(Request request, bool clearRetried) {
    currentKey_ = request.key;
    replaceSuggestions({});
    failed_ = false;
    insufficient_ = false;
    if (clearRetried) retried_ = false;
    // A new object for each run lets preload recognise its own run even when a retry uses the same
    // key.
    auto flight = std::make_shared<OnboardingPreloadFlight>();
    inFlight_ = flight;
    auto task = preload(std::move(request), flight);
    cloud_support::startDetached(std::move(task), log_, QStringLiteral("The onboarding term preload failed"));
}

QCoro::Task<void> OnboardingPickTermsPreloadController::preload(Request request, std::shared_ptr<OnboardingPreloadFlight> flight) {
    const auto alive = alive_;
    try {
        auto source = onboardingPickTermsSourcePod.get();
        auto search = source->open(request.levels, request.course, request.excludedSenseIds, targetCount_);
        std::vector<PickSuggestion> initial;
        if (useInterestPicks_ && onboardingInterestPicksEnabled()) {
            // Has its own catch so that failed interest picks cost only the head start: the search
            // then begins with an empty list.
            try {
                auto picks = search->loadOnboardingPicks(request.interests);
                initial = co_await picks;
            } catch (const std::exception& e) {
                if (*alive) log_.error(QStringLiteral("Failed to load onboarding interest picks, using the level search"), LogError(e));
                initial.clear();
            }
        }
        auto loading = search->preloadUntilReady(std::move(initial));
        auto result = co_await loading;
        // A result whose key was replaced or cleared by reset in the meantime is dropped.
        if (*alive && currentKey_ == request.key) {
            // Counted before the list is moved away. With a target of 5, four suggestions are
            // still published but marked insufficient.
            const bool shortOfTarget = static_cast<int>(result.size()) < targetCount_;
            replaceSuggestions(std::move(result));
            insufficient_ = shortOfTarget;
            if (warmUpPictures_) {
                for (const auto& s : suggestions_) {
                    if (!s || !s->collectionItem) continue;
                    const QString address = s->collectionItem->preferredThumbnailImageUrl().value_or(QString()).trimmed();
                    if (!address.isEmpty()) source->warmUpPicture(address);
                }
            }
        }
    } catch (const std::exception& e) {
        if (*alive) {
            // The failure of an outdated request is logged but must not mark the current one as
            // failed.
            if (currentKey_ == request.key) {
                replaceSuggestions({});
                failed_ = true;
                insufficient_ = true;
            }
            log_.error(QStringLiteral("Failed to preload onboarding pick terms"), LogError(e));
        }
    }
    // A newer run may have stored its own flight here, so only the matching one is cleared. end()
    // is called even when the controller is gone, because callers may still be waiting on this
    // flight.
    if (*alive && inFlight_ == flight) inFlight_.reset();
    flight->end();
}

QCoro::Task<void> OnboardingPickTermsPreloadController::waitForInFlight() {
    // The local copy keeps the signal's sender alive, since preload clears inFlight_ before it
    // ends the flight. The hasEnded test avoids waiting for a signal that has already been sent.
    const auto flight = inFlight_;
    if (flight && !flight->hasEnded()) co_await qCoro(flight.get(), &OnboardingPreloadFlight::ended);
}

QCoro::Task<void> OnboardingPickTermsPreloadController::ensurePreloaded(std::vector<QString> levels,
                                                                        std::optional<LearningCourse> course,
                                                                        std::optional<QString> proficiency,
                                                                        std::vector<QString> interests) {
    const auto alive = alive_;
    auto starting = startTask(std::move(levels), std::move(course), std::move(proficiency), std::move(interests));
    co_await starting;
    if (!*alive) co_return;
    auto waiting = waitForInFlight();
    co_await waiting;
}

QCoro::Task<bool> OnboardingPickTermsPreloadController::hasAvailable(std::vector<QString> levels,
                                                                     std::optional<LearningCourse> course,
                                                                     std::vector<QString> interests,
                                                                     std::optional<QString> proficiency) {
    const auto alive = alive_;
    // Passes copies because the retry below needs the arguments again. Note that this method takes
    // interests before proficiency, the reverse of ensurePreloaded.
    auto ensuring = ensurePreloaded(levels, course, proficiency, interests);
    co_await ensuring;
    if (!*alive) co_return false;
    if (failed_ && !retried_) {
        // Set before the next wait, so an overlapping call does not retry as well. The retry calls
        // begin directly, because startTask would skip the unchanged key.
        retried_ = true;
        auto building = buildRequest(std::move(levels), std::move(course), std::move(proficiency), std::move(interests));
        auto request = co_await building;
        if (!*alive) co_return false;
        if (request) {
            begin(std::move(*request), false);
            auto waiting = waitForInFlight();
            co_await waiting;
            if (!*alive) co_return false;
        }
    }
    if (failed_ || insufficient_) co_return false;
    // The size still matters when both flags are clear: if no request was ever begun, the list is
    // empty and a positive target is not met.
    const bool available = static_cast<int>(suggestions_.size()) >= targetCount_;
    if (available) flowStarted_ = true;
    co_return available;
}

// Raising the generation stops a startTask that is still reading the deck, and clearing the key
// makes a running preload discard its result. That preload still ends its own flight, so callers
// waiting on it resume.
void OnboardingPickTermsPreloadController::reset() {
    ++generation_;
    currentKey_.reset();
    inFlight_.reset();
    replaceSuggestions({});
    failed_ = false;
    insufficient_ = false;
    retried_ = false;
    flowStarted_ = false;
}

DictionaryPickTermsParams OnboardingPickTermsPreloadController::paramsFor(std::vector<QString> levels,
                                                                           const std::optional<LearningCourse>& course) const {
    DictionaryPickTermsParams params;
    params.targetCount = targetCount_;
    params.isOnboarding = true;
    params.collectionLevels = std::move(levels);
    if (course) {
        const auto codes = course->canonicalCodes();
        params.learningLanguageCode = codes.first;
        params.translationLanguageCode = codes.second;
    }
    // The list is copied, so a later reset does not empty the parameters already handed out.
    params.initialSuggestions = suggestions_;
    return params;
}

void OnboardingPickTermsPreloadController::replaceSuggestions(std::vector<PickSuggestion> suggestions) {
    suggestions_ = std::move(suggestions);
    // Clearing counts as a change too: a successful preload raises the version twice, once when
    // begin empties the list and once when the result arrives.
    ++version_;
    emit suggestionsVersionChanged(version_);
}

// Counts characters as a reader sees them: an e followed by a combining accent is 1 here but 2 in
// QString::size(). An empty text gives 0.
int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

// Chooses the main word by length, then up to four others in their original order. " cat ", "cat",
// "I", "butterflies" is cleaned to three words; "cat" is the first with 2 to 8 graphemes, and "I"
// and "butterflies" (11, within the limit of 12) become the others.
FetchedWords FetchedWords::pick(const QStringList& words, const QString& fallback) {
    QStringList cleaned;
    for (const QString& word : words) {
        const QString w = word.trimmed();
        if (!w.isEmpty() && !cleaned.contains(w)) cleaned << w;
    }
    if (cleaned.isEmpty()) return FetchedWords{fallback, {}};
    QString main;
    for (const QString& w : cleaned) {
        const int n = graphemeCount(w);
        if (n >= 2 && n <= 8) {
            main = w;
            break;
        }
    }
    // Reached when no word has 2 to 8 graphemes; the shortest is taken, and the strict comparison
    // keeps the earlier of two equally short ones.
    if (main.isEmpty()) {
        int shortest = -1;
        for (const QString& w : cleaned) {
            const int n = graphemeCount(w);
            if (shortest < 0 || n < shortest) {
                shortest = n;
                main = w;
            }
        }
    }
    FetchedWords out{main, {}};
    for (const QString& w : cleaned) {
        if (out.otherWords.size() >= 4) break;
        if (w != main && graphemeCount(w) <= 12) out.otherWords << w;
    }
    return out;
}

}  // namespace tavirol
