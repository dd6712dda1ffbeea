/*
 * Drives a flow from its first page of suggestions to the saved terms. The family finds or builds
 * the view model for a set of parameters; the constructor collects the ids and keys that must not
 * be suggested again and starts loading. Without a target collection, pages come from a search
 * session; with one, from the words source, and loading_ keeps the two kinds of load to one at a
 * time. Changes to the state are made on a copy and go through publish. Saving fetches the picked
 * senses in one batch and hands the results to the store.
 */
#include "dictionary_pick_terms_view_model.h"

#include "dictionary_pick_terms_mapper.h"
#include "services/firebase/remote_config.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/words_service.h"

#include <QCoroTimer>
#include <QPointer>
#include <chrono>

namespace tavirol {

const DictionaryTermsPickerFamily dictionaryTermsPickerPod;

namespace {
class WordsServicePickTermsStore final : public PickTermsStore {
public:
    std::vector<std::int64_t> knownSenseIds() override {
        std::vector<std::int64_t> ids;
        // Terms without a remote sense id, or with an id of 0 or less, are left out, because they
        // cannot be matched against a suggestion's sense.
        for (const auto& term : wordsServicePod().currentDeck())
            if (term->remoteSenseId && *term->remoteSenseId > 0) ids.push_back(*term->remoteSenseId);
        return ids;
    }
    QCoro::Task<bool> hasTermFor(LanguagePair pair, TermInformation information) override {
        auto finding = wordsServicePod().findExistingTermForTermInfo(pair, information);
        const auto existing = co_await finding;
        co_return existing.has_value();
    }
    QCoro::Task<int> saveWordsWithInformation(WordIsarSource source, std::vector<TermSaveItem> items,
                                              LearningCourse course) override {
        auto saving = wordsServicePod().saveWordsWithInformation(source, std::move(items), course);
        const auto saved = co_await saving;
        co_return static_cast<int>(saved.size());
    }
};
}  // namespace

const Pod<PickTermsStore> pickTermsStorePod(
    []() -> std::shared_ptr<PickTermsStore> { return std::make_shared<WordsServicePickTermsStore>(); });

std::shared_ptr<DictionaryPickTermsViewModel> DictionaryTermsPickerFamily::operator()(
    const DictionaryPickTermsParams& params) const {
    {
        // The lock covers the lookup but not the construction below: the constructor starts
        // loading at once, and std::mutex must not be locked again by the same thread if that work
        // comes back to the family.
        std::lock_guard lock(mutex_);
        registerReset();
        // An entry may outlive its view model, since the map holds weak pointers; a failed lock()
        // counts as no entry and a new view model is built.
        if (auto it = members_.find(params); it != members_.end())
            if (auto alive = it->second.lock()) return alive;
    }
    auto made = std::make_shared<DictionaryPickTermsViewModel>(params);
    std::lock_guard lock(mutex_);
    // Assignment rather than insert, so that an expired entry under the same parameters is
    // replaced.
    members_[params] = made;
    // The strong pointer keeps an onboarding member alive after its last outside holder lets go,
    // until the reset callback empties kept_.
    if (params.isOnboarding) kept_[params] = made;
    return made;
}

bool DictionaryTermsPickerFamily::isAlive(const DictionaryPickTermsParams& params) const {
    std::lock_guard lock(mutex_);
    auto it = members_.find(params);
    return it != members_.end() && !it->second.expired();
}

// The caller must hold mutex_, which guards registered_. The callback sets the flag back to false,
// so the first lookup after a reset registers again.
void DictionaryTermsPickerFamily::registerReset() const {
    if (registered_) return;
    registered_ = true;
    PodRegistry::add([this] {
        // Declared outside the locked block so that the kept view models are destroyed after
        // mutex_ is released; their destructors then never run under the lock.
        std::map<DictionaryPickTermsParams, std::shared_ptr<DictionaryPickTermsViewModel>> old;
        {
            std::lock_guard lock(mutex_);
            old.swap(kept_);
            members_.clear();
            registered_ = false;
        }
    });
}

// Order matters here: the known ids are read and the initial suggestions recorded before the
// session is built, because the session takes the known ids in its constructor and the suggestions
// through seed.
DictionaryPickTermsViewModel::DictionaryPickTermsViewModel(DictionaryPickTermsParams params)
    : state_(DictionaryPickTermsViewModelState::fromParams(params)) {
    try {
        for (auto id : pickTermsStorePod().knownSenseIds()) knownSenseIds_.insert(id);
    } catch (const std::exception&) {
        // No deck: nothing is known yet.
    }
    // The initial suggestions count as shown, so a collection page that brings the same key or
    // sense again does not add a second row.
    for (const auto& s : state_.suggestions) {
        shownKeys_.insert(s->key);
        if (s->collectionItem && s->collectionItem->senseId > 0) shownSenseIds_.insert(s->collectionItem->senseId);
    }
    if (!state_.targetCollectionId) {
        session_ = std::make_shared<DictionaryPickTermsSearchSession>(
            state_.collectionLevels, flowCourse(),
            std::vector<std::int64_t>(knownSenseIds_.begin(), knownSenseIds_.end()), state_.requiredPickCount());
        session_->seed(state_.suggestions);
    }
    // Onboarding without a collection keeps loading until the required number of suggestions is
    // there; the other flows load once and wait for loadMoreSuggestions.
    if (state_.isOnboarding && !state_.targetCollectionId)
        [](DictionaryPickTermsViewModel* self) -> QCoro::Task<void> {
            auto preload = self->preloadUntilReady();
            co_await preload;
        }(this);
    else
        loadMoreSuggestions();
}

LearningCourse DictionaryPickTermsViewModel::flowCourse() const {
    if (auto course = state_.learningCourse()) return *course;
    return profileServicePod().currentLearningCourse();
}

// Suggestions are compared by pointer, so a replaced suggestion counts as a change even when its
// content is equal. An equal state emits nothing.
void DictionaryPickTermsViewModel::publish(DictionaryPickTermsViewModelState next) {
    if (next == state_) return;
    state_ = std::move(next);
    emit stateChanged();
}

void DictionaryPickTermsViewModel::loadMoreSuggestions() {
    // The view model is passed as a parameter, not captured: a coroutine copies its parameters
    // into its frame, while captures would die with the temporary lambda at the first suspension.
    [](DictionaryPickTermsViewModel* self) -> QCoro::Task<void> {
        auto load = self->runLoadMore();
        co_await load;
    }(this);
}

QCoro::Task<void> DictionaryPickTermsViewModel::runLoadMore() {
    if (state_.targetCollectionId) {
        auto load = collectionLoad();
        co_await load;
    } else {
        auto load = searchLoad();
        co_await load;
    }
}

QCoro::Task<void> DictionaryPickTermsViewModel::searchLoad() {
    // Both early returns leave the state untouched, so repeated calls from a scrolling view cost
    // nothing while a load runs or after the end.
    if (loading_ || state_.allSuggestionsShown) co_return;
    if (session_ && !session_->hasMorePages()) co_return;
    loading_ = true;
    if (!session_) {
        session_ = std::make_shared<DictionaryPickTermsSearchSession>(
            state_.collectionLevels, flowCourse(),
            std::vector<std::int64_t>(knownSenseIds_.begin(), knownSenseIds_.end()), state_.requiredPickCount());
        session_->seed(state_.suggestions);
    }
    QPointer<DictionaryPickTermsViewModel> self(this);
    // The local copy keeps the session alive across the wait, even if the view model is destroyed
    // meanwhile.
    auto session = session_;
    try {
        auto next = session->loadNextNonEmptyPage();
        const auto page = co_await next;
        if (!self) co_return;
        auto state = state_;
        if (!page.empty()) {
            state.suggestions.insert(state.suggestions.end(), page.begin(), page.end());
            // The end is published together with the last page, so the view needs no extra empty
            // load to learn that nothing follows.
            if (!session->hasMorePages()) state.allSuggestionsShown = true;
        } else if (!session->hasMorePages()) {
            state.allSuggestionsShown = true;
        }
        // Cleared before publishing, so that a listener reacting to stateChanged can start the
        // next load at once.
        loading_ = false;
        publish(std::move(state));
    } catch (const std::exception&) {
        if (!self) co_return;
        auto state = state_;
        // A failed load ends the list: later calls return at the first check, and the suggestions
        // already shown stay.
        state.allSuggestionsShown = true;
        loading_ = false;
        publish(std::move(state));
    }
}

// Turns a collection item into a suggestion, or nothing when it is invalid, already known, already
// shown or already among the user's terms. The cheap set lookups come before the store is asked.
QCoro::Task<std::optional<PickSuggestion>> DictionaryPickTermsViewModel::toCollectionSuggestion(
    ExploreCollectionWordViewData item, LanguagePair pair) {
    if (!DictionaryPickTermsMapper::isPickTermsCandidateValid(item) || item.senseId <= 0) co_return std::nullopt;
    if (knownSenseIds_.contains(item.senseId) || shownSenseIds_.contains(item.senseId)) co_return std::nullopt;
    // Recorded before the wait and kept even if the item is refused later, so a repeat of the
    // sense on a following page is dropped without asking the store again.
    shownSenseIds_.insert(item.senseId);
    QPointer<DictionaryPickTermsViewModel> self(this);
    auto finding = pickTermsStorePod().hasTermFor(pair, CollectionWords::toTermInformationFromCollectionItem(item, pair));
    const bool existing = co_await finding;
    if (!self || existing) co_return std::nullopt;
    DictionaryTerm term = CollectionWords::toDictionaryTermFromCollectionItem(item, pair);
    // Two different senses can lead to the same term key, so the key is checked as well as the
    // sense.
    if (shownKeys_.contains(term.key())) co_return std::nullopt;
    shownKeys_.insert(term.key());
    co_return std::make_shared<const DictionaryPickTermsSuggestion>(
        DictionaryPickTermsSuggestion::fromCollectionItem(item, std::move(term)));
}

QCoro::Task<void> DictionaryPickTermsViewModel::collectionLoad() {
    if (loading_ || state_.allSuggestionsShown || !hasMoreCollectionPages_ || !state_.targetCollectionId) co_return;
    loading_ = true;
    QPointer<DictionaryPickTermsViewModel> self(this);
    auto source = dictionaryWordsSourcePod.get();
    const QString collectionId = *state_.targetCollectionId;
    const LanguagePair pair = flowCourse().languagePair();
    std::vector<PickSuggestion> accepted;
    try {
        // A page can be refused whole, so the loop goes on until something is accepted or the
        // pages end. If all of page 1 is known and page 2 brings two new words, one call fetches
        // both pages and appends two rows.
        while (hasMoreCollectionPages_ && accepted.empty()) {
            const std::int64_t requested = lastCollectionPage_ + 1;
            const std::int64_t pageSize = remoteConfigPod().getCollectionPageSize();
            auto fetch = source->fetchCollectionWordsPage(collectionId, pageSize, pair, requested, false);
            const CollectionWordsPageResult page = co_await fetch;
            if (!self) co_return;
            // The counter never falls behind the page asked for: with 3 requested and 0 reported
            // it becomes 3, and the next request is for 4. Otherwise the loop could fetch the same
            // page forever.
            lastCollectionPage_ = std::max(page.page, requested);
            hasMoreCollectionPages_ = page.hasNext;
            for (const auto& item : page.items) {
                auto converting = toCollectionSuggestion(item, pair);
                auto suggestion = co_await converting;
                if (!self) co_return;
                if (suggestion) accepted.push_back(std::move(*suggestion));
            }
        }
        auto state = state_;
        // The accepted suggestions are added in one step, so listeners see one change per load,
        // not one per item or page.
        state.suggestions.insert(state.suggestions.end(), accepted.begin(), accepted.end());
        if (!hasMoreCollectionPages_) state.allSuggestionsShown = true;
        loading_ = false;
        publish(std::move(state));
    } catch (const std::exception&) {
        if (!self) co_return;
        hasMoreCollectionPages_ = false;
        auto state = state_;
        state.allSuggestionsShown = true;
        loading_ = false;
        publish(std::move(state));
    }
}

QCoro::Task<void> DictionaryPickTermsViewModel::preloadUntilReady() {
    // The local pointer keeps the run alive while this caller waits, although the run clears
    // preload_ before it finishes.
    if (auto running = preload_) {
        co_await running->settle();
        co_return;
    }
    auto run = std::make_shared<SharedRun>();
    preload_ = run;
    auto work = runPreload(run);
    co_await work;
}

// Repeats searchLoad until enough suggestions are held or no more can come, then releases the
// callers waiting on the run.
QCoro::Task<void> DictionaryPickTermsViewModel::runPreload(std::shared_ptr<SharedRun> run) {
    QPointer<DictionaryPickTermsViewModel> self(this);
    while (self) {
        if (state_.targetCollectionId) break;
        // All suggestions count here, picked or not. An onboarding target of 15 needs 15 of them,
        // a target of 250 is capped at 100.
        if (static_cast<int>(state_.suggestions.size()) >= state_.requiredPickCount() || state_.allSuggestionsShown)
            break;
        if (session_ && !session_->hasMorePages()) break;
        if (loading_) {
            // searchLoad would return at once while another load runs, so the loop waits 50 ms and
            // tests everything again, including whether the view model still exists.
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            continue;
        }
        auto load = searchLoad();
        co_await load;
    }
    if (self && preload_ == run) preload_.reset();
    // Reached on each way out of the loop, also when the view model is gone, so callers waiting in
    // settle() are not left hanging.
    run->finish(nullptr);
}

bool DictionaryPickTermsViewModel::toggleTermSelection(const QString& key) {
    auto state = state_;
    for (auto& s : state.suggestions) {
        if (s->key != key) continue;
        const bool pick = !s->isPicked;
        // Only picking is limited: with 100 picked, another pick is refused and the state stays as
        // it was, while unpicking still works.
        if (pick && state_.isLimitReached()) return false;
        // The suggestion is shared and immutable, so a changed copy takes its place; the new
        // pointer is also what makes publish see a difference.
        auto changed = std::make_shared<DictionaryPickTermsSuggestion>(*s);
        changed->isPicked = pick;
        s = std::move(changed);
        publish(std::move(state));
        return pick;
    }
    return false;
}

// Takes at most 100 picked items with a positive sense id, fetches their information and saves
// those that were found. Returns 0 when nothing is left to save at any stage.
QCoro::Task<int> DictionaryPickTermsViewModel::saveSelectedTerms(WordIsarSource source) {
    std::vector<ExploreCollectionWordViewData> items;
    for (const auto& item : state_.pickedCollectionItems())
        if (item.senseId > 0 && static_cast<int>(items.size()) < kPickTermsBatchLimit) items.push_back(item);
    if (items.empty()) co_return 0;  // every suggestion is made from a collection item with a sense
    // The course is read once before the waits, so the lookup and the save use the same one even
    // if the current course changes in between.
    const LearningCourse course = flowCourse();
    const LanguagePair pair = course.languagePair();
    std::map<std::int64_t, ExploreCollectionWordViewData> bySense;
    std::vector<std::int64_t> ids;
    // emplace reports whether the sense was new, so each id is requested once: senses 7, 7, 9 give
    // ids 7, 9, and the first item of a sense is the one passed along.
    for (const auto& item : items)
        if (bySense.emplace(item.senseId, item).second) ids.push_back(item.senseId);
    QPointer<DictionaryPickTermsViewModel> self(this);
    auto batch = dictionaryWordsSourcePod().fetchSenseInformationBatch(pair, ids, bySense);
    const auto information = co_await batch;
    if (!self || information.empty()) co_return 0;
    std::vector<TermSaveItem> entries;
    for (const auto& item : items) {
        const auto it = information.find(item.senseId);
        // A sense the batch did not answer for is skipped; the others are still saved.
        if (it == information.end()) continue;
        entries.push_back(TermSaveItem{it->second, item.senseId, it->second.dictionaryResultId});
    }
    if (entries.empty()) co_return 0;
    auto saving = pickTermsStorePod().saveWordsWithInformation(source, std::move(entries), course);
    co_return co_await saving;
}

}  // namespace tavirol
