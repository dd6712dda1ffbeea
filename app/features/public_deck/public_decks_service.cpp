/*
 * Builds one growing list of decks for a language pair from two sources, the visited decks and the
 * public pages, and publishes it as a PublicDecksState. initializeDecks() runs both loads at
 * construction, after a login and on a timer; search, reset and loadMoreDecks() go through
 * loadPublicDecks() alone. All of them share loaded_, loadedIds_ and visitedIds_, and
 * updateState() copies loaded_ into the published state. Coroutines hold a QPointer and check it
 * after a wait, before touching members, and pageGeneration_ tells a current page from an outdated
 * one.
 */
#include "features/public_deck/public_decks_service.h"

#include "base/session/current_user.h"
#include "services/firebase/analytics_service.h"

namespace tavirol {

const PodFamily<PublicDeckPairKey, std::shared_ptr<PublicDecksService>> publicDecksServiceProvider(
    [](const PublicDeckPairKey& pair) { return std::make_shared<PublicDecksService>(pair); });

// The pair is read at the moment of the call. A service fetched earlier stays with its own pair,
// so callers must ask again after a change of course.
std::shared_ptr<PublicDecksService> currentPublicDecksService() {
    return publicDecksServiceProvider(PublicDeckPairKey::current());
}

// An absent argument keeps the present value. Passing decks, even an empty list, also switches to
// `data` and clears the error, so the loading and error states are set by editing a copy directly,
// as initializeDecks() does.
PublicDecksState PublicDecksState::copyWith(std::optional<PublicDeckList> decks, std::optional<bool> hasMore,
                                            std::optional<bool> loading) const {
    PublicDecksState next = *this;
    if (decks) {
        next.decks = Decks::data;
        next.list = std::move(*decks);
        next.error.clear();
    }
    if (hasMore) next.hasMoreDecks = *hasMore;
    if (loading) next.isLoading = *loading;
    return next;
}

PublicDecksService::PublicDecksService(PublicDeckPairKey pair)
    : pair_(std::move(pair)),
      searchTimer_(debounceTimersPod().create()),
      invalidationTimer_(debounceTimersPod().create()) {
    connect(&publicDeckSessionPod(), &PublicDeckSession::backendLoginChanged, this, [this] {
        if (!publicDeckSessionPod().isBackendSynced()) return;
        auto running = initializeDecks();
    });
    auto running = initializeDecks();
}

PublicDecksService::~PublicDecksService() {
    searchTimer_->cancel();
    invalidationTimer_->cancel();
}

void PublicDecksService::setState(PublicDecksState state) {
    state_ = std::move(state);
    emit stateChanged();
}

// Keeps loaded_ and loadedIds_ in step. The first copy of a deck stays, and the result lets the
// caller count only the new ones.
bool PublicDecksService::addDeck(const PublicDeckAllInfoModel& deck) {
    if (loadedIds_.contains(deck.id)) return false;
    loadedIds_.insert(deck.id);
    loaded_.push_back(deck);
    return true;
}

// Ends isLoading too, even if the other initial load is still under way; loadMoreDecks() therefore
// also checks pageInFlight_.
void PublicDecksService::updateState() { setState(state_.copyWith(loaded_, std::nullopt, false)); }

QCoro::Task<void> PublicDecksService::initializeDecks() {
    QPointer<PublicDecksService> self(this);
    PublicDecksState loading = state_;
    loading.decks = PublicDecksState::Decks::loading;
    loading.isLoading = true;
    setState(std::move(loading));
    try {
        auto initial = loadInitialDecks();
        co_await std::move(initial);
        if (!self) co_return;
        setupInvalidationTimer();
    } catch (const std::exception& e) {
        if (!self) co_return;
        PublicDecksState failed = state_;
        failed.decks = PublicDecksState::Decks::error;
        failed.error = QString::fromUtf8(e.what());
        failed.isLoading = false;
        setState(std::move(failed));
    }
}

// Each successful reload arms the timer again through initializeDecks(), which makes the reload
// periodic: 300 * 1000 ms is 300 s.
void PublicDecksService::setupInvalidationTimer() {
    invalidationTimer_->start(kReloadDelayMs, [self = QPointer<PublicDecksService>(this)] {
        if (!self) return;
        auto running = self->initializeDecks();
    });
}

namespace {
// Two loads that start together: `first` ends with the first of them, `both` with the second.
struct InitialLoads {
    QPromise<void> first;
    QPromise<void> both;
    int finished = 0;
    // Holds the later exception if both loads fail.
    std::exception_ptr failure;
    void done() {
        ++finished;
        if (finished == 1) first.finish();
        if (finished == 2) both.finish();
    }
};

// Catches everything so that done() runs on failure as well; otherwise the waits in
// loadInitialDecks() would never end. The shared pointer keeps the promises alive for the slower
// load after that method has returned.
QCoro::Task<void> runInitialLoad(QCoro::Task<void> load, std::shared_ptr<InitialLoads> loads) {
    try {
        co_await std::move(load);
    } catch (...) {
        loads->failure = std::current_exception();
    }
    loads->done();
}
}  // namespace

QCoro::Task<void> PublicDecksService::loadInitialDecks() {
    QPointer<PublicDecksService> self(this);
    auto loads = std::make_shared<InitialLoads>();
    loads->first.start();
    loads->both.start();
    QFuture<void> first = loads->first.future();
    QFuture<void> both = loads->both.future();
    auto visited = runInitialLoad(loadVisitedDecks(), loads);
    auto pages = runInitialLoad(loadPublicDecks(true), loads);
    co_await first;
    if (!self) co_return;
    // The first load to end may bring nothing: without a synced login loadVisitedDecks() returns
    // at once, and only the second wait gives the public page time to arrive.
    if (loaded_.empty()) {
        co_await both;
        if (!self) co_return;
    }
    if (loads->failure) std::rethrow_exception(loads->failure);
    // When neither load brought decks, this is the step that leaves the loading state, with an
    // empty list as data.
    updateState();
    PublicDecksState done = state_;
    done.isLoading = false;
    setState(std::move(done));
}

QCoro::Task<void> PublicDecksService::loadVisitedDecks() {
    if (!publicDeckSessionPod().isBackendSynced()) co_return;
    QPointer<PublicDecksService> self(this);
    auto loading = awaitFamilyValue(visitedDecksProvider, pair_);
    const PublicDeckList visited = co_await std::move(loading);
    if (!self) co_return;
    // These ids make a deck survive the resets in loadPublicDecks() and keep it from being added
    // again from a page.
    for (const auto& deck : visited) visitedIds_.insert(deck.id);
    for (const auto& deck : visited) addDeck(deck);
    if (!loaded_.empty()) updateState();
}

QCoro::Task<void> PublicDecksService::loadPublicDecks(bool reset) {
    QPointer<PublicDecksService> self(this);
    // A reset drops everything but the visited decks: with v1 visited, [v1, p1, p2] becomes [v1].
    // The new generation makes answers still on their way outdated.
    if (reset) {
        ++pageGeneration_;
        offset_ = 0;
        PublicDeckList kept;
        QSet<QString> keptIds;
        for (const auto& deck : loaded_)
            if (visitedIds_.contains(deck.id)) {
                kept.push_back(deck);
                keptIds.insert(deck.id);
            }
        loaded_ = std::move(kept);
        loadedIds_ = std::move(keptIds);
        state_.hasMoreDecks = true;
    }
    if (!state_.hasMoreDecks) co_return;
    const std::uint64_t generation = pageGeneration_;
    pageInFlight_ = generation;
    try {
        const PublicDeckPageKey key{pair_, offset_, kPageSize, search_};
        auto loading = awaitFamilyValue(legacyPublicDecksPageProvider, key);
        const PublicDeckList page = co_await std::move(loading);
        if (!self) co_return;
        // Clears only its own mark. If load 3 answers after a reset started load 4, the mark is 4
        // and must stay, or loadMoreDecks() could ask for that page twice.
        if (pageInFlight_ == generation) pageInFlight_.reset();
        // A later reset (a new search, a reload) owns the list now.
        if (generation != pageGeneration_) co_return;
        const std::optional<QString> userId = currentUserPod().uid();
        int added = 0;
        for (const auto& deck : page) {
            if (visitedIds_.contains(deck.id)) continue;
            if (userId && deck.ownerProviderUserId == userId) continue;
            if (addDeck(deck)) ++added;
        }
        offset_ += added;
        // More is expected only after a full page that added something: 10 decks with 3 new give
        // true, 7 decks give false. With none added offset_ has not moved, so the next request
        // would repeat this page.
        state_.hasMoreDecks = static_cast<int>(page.size()) == kPageSize && added > 0;
        if (!loaded_.empty()) updateState();
        else emit stateChanged();
    } catch (const std::exception& e) {
        // The failure ends here, so runInitialLoad() sees a normal finish. offset_ and
        // hasMoreDecks are unchanged, and the next loadMoreDecks() can ask for the same page.
        if (!self) co_return;
        if (pageInFlight_ == generation) pageInFlight_.reset();
        log_.error(QStringLiteral("Error loading public decks: ") + QString::fromUtf8(e.what()));
    }
}

// An unfinished load of an earlier generation does not block, since only the current generation's
// mark counts.
QCoro::Task<void> PublicDecksService::loadMoreDecks() {
    // A page of this list still on its way would be asked again at the same offset.
    if (state_.isLoading || !state_.hasMoreDecks || pageInFlight_ == pageGeneration_) co_return;
    auto loading = loadPublicDecks();
    co_await std::move(loading);
}

void PublicDecksService::search(const QString& text) {
    search_ = text;
    searchTimer_->start(kSearchDelayMs, [self = QPointer<PublicDecksService>(this), text] {
        // The values are parameters, not captures, so they live in the coroutine after the timer's
        // callback has returned.
        [](QPointer<PublicDecksService> self, QString text) -> QCoro::Task<void> {
            if (!self) co_return;
            auto loading = self->loadPublicDecks(true);
            co_await std::move(loading);
            if (!self) co_return;
            try {
                auto logging = analyticsServicePod().logSearch(QStringLiteral("public_decks"), text);
                co_await std::move(logging);
            } catch (const std::exception& e) {
                self->log_.error(QStringLiteral("Failed to log a search"), LogError(e));
            }
        }(self, text);
    });
}

void PublicDecksService::resetSearch() {
    search_.clear();
    // A search still waiting for its delay would otherwise load the first page again and log its
    // text after the reset.
    searchTimer_->cancel();
    auto running = loadPublicDecks(true);
}

}  // namespace tavirol
