/*
 * Turns a lesson's terms into sounds-like questions and hands them to soundsLikeServicePod before
 * the cards need the answers. Terms come in by id or as WordRefs and end up in terms_; start()
 * begins the work, and after it a new list or the preference going from off to on begins another
 * run(). Runs can overlap, because a run suspends while it loads missing details, and asked_ keeps
 * them from asking for one term twice. The answers stay in the service; nothing comes back here.
 */
#include "features/sounds_like/sounds_like_prefetch.h"

#include "shared/services/user_preference_service.h"
#include "shared/services/words_service.h"

#include <QPointer>
#include <algorithm>

namespace tavirol {

namespace {

bool showsSoundsLike(const UserPreference& preferences) {
    const auto& lesson = preferences.flashcardLearningPreferences;
    return lesson.shows(LessonCardDetail::soundsLike, CardSide::front) ||
           lesson.shows(LessonCardDetail::soundsLike, CardSide::back);
}

}  // namespace

SoundsLikePrefetcher::SoundsLikePrefetcher(QObject* parent) : QObject(parent) {}

QVariantList SoundsLikePrefetcher::termIds() const {
    QVariantList ids;
    for (const auto& term : terms_)
        if (term) ids.push_back(QVariant::fromValue<qint64>(term->id));
    return ids;
}

// An id that does not convert to a number is dropped. The rest keep their order, duplicates
// included, since run() filters those through asked_.
void SoundsLikePrefetcher::setTermIds(const QVariantList& ids) {
    const auto& deck = wordsServicePod().currentDeck();
    std::vector<WordRef> terms;
    for (const QVariant& v : ids) {
        bool ok = false;
        const qint64 id = v.toLongLong(&ok);
        if (!ok) continue;
        const auto it = std::find_if(deck.begin(), deck.end(), [id](const WordRef& w) { return w && w->id == id; });
        if (it != deck.end()) {
            terms.push_back(*it);
        } else {
            // Not in the deck: only the id is known; the run loads the details.
            auto term = std::make_shared<WordIsar>();
            term->id = id;
            terms.push_back(std::move(term));
        }
    }
    setTerms(std::move(terms));
}

void SoundsLikePrefetcher::setTerms(std::vector<WordRef> terms) {
    terms_ = std::move(terms);
    emit termsChanged();
    if (started_) auto running = run();  // goes on by itself
}

bool SoundsLikePrefetcher::active() const {
    // Once preferences are followed, the stored flag answers and changes just before activeChanged
    // is emitted; until then each call reads the preferences afresh.
    if (following_) return active_;
    return showsSoundsLike(userPreferencesPod().state());
}

void SoundsLikePrefetcher::start() {
    started_ = true;
    followPreferences();
    auto running = run();  // goes on by itself
}

void SoundsLikePrefetcher::followPreferences() {
    // A second start() must not connect the signals twice.
    if (following_) return;
    auto& preferences = userPreferencesPod();
    active_ = showsSoundsLike(preferences.state());
    following_ = true;
    connect(&preferences, &UserPreferenceService::changed, this, &SoundsLikePrefetcher::onPreferencesChanged);
    connect(&preferences, &UserPreferenceService::readied, this, &SoundsLikePrefetcher::onPreferencesChanged);
}

void SoundsLikePrefetcher::onPreferencesChanged() {
    const bool now = showsSoundsLike(userPreferencesPod().state());
    if (now == active_) return;
    active_ = now;
    emit activeChanged();
    if (now) {
        asked_.clear();
        auto running = run();  // goes on by itself
    }
}

QCoro::Task<void> SoundsLikePrefetcher::run() {
    if (!active()) co_return;
    std::vector<WordRef> todo;
    for (const auto& term : terms_) {
        if (!term || term->id <= 0 || asked_.contains(term->id)) continue;
        // Marked before the first co_await, so that a run started meanwhile skips the term. The
        // mark stays when loading fails, until a switch from off to on clears it.
        asked_.insert(term->id);
        todo.push_back(term);
    }
    if (todo.empty()) co_return;

    const QPointer<SoundsLikePrefetcher> self(this);
    std::vector<SoundsLikeQuery> queries;
    for (const auto& term : todo) {
        std::optional<TermInformation> details = term->information.toOptional();
        if (!details) {
            try {
                auto load = wordsServicePod().getTerm(term->id);
                const std::optional<WordIsar> stored = co_await load;
                if (stored) details = stored->information.toOptional();
            } catch (const std::exception& e) {
                if (self) log_.warning(QStringLiteral("Loading term details failed"), LogError(e));
            }
            if (!self) co_return;  // gone while loading: nothing more to ask
        }
        if (auto query = soundsLikeQueryOf(details)) queries.push_back(std::move(*query));
    }
    if (self && !queries.empty()) soundsLikeServicePod().prefetch(queries);
}

}  // namespace tavirol
