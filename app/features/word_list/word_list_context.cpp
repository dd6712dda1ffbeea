/*
 * Holds the state of a word-list view and works out from it the terms to show, count and learn. A
 * setter on the context ends in replace(), whose signals make the derived data either follow
 * another list or drop the caches that depend on the changed field. Terms come from the deck, a
 * stored list or a draft and are put in place by setTerms(); the getters then rebuild masks and
 * sort order on demand, as indexes into that one vector. List loading is asynchronous, so a
 * generation counter discards answers for a list no longer followed. Services are read for terms
 * only after start(), which the scope calls for its first watcher.
 */
#include "features/word_list/word_list_context.h"

#include "api/client_environment.h"
#include "base/errors/app_error.h"
#include "base/time/clock.h"
#include "services/i18n/i18n_service.h"
#include "services/isar/isar_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/managers/learning_manager_helper.h"
#include "shared/models/language_rules.h"
#include "shared/repositories/word_lists_repository.h"
#include "shared/services/remote_dictionary_identity.h"
#include "shared/services/term_information/term_information_service.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

namespace tavirol {

// Built without a list id or draft, so this scope begins at the all-words group.
const Pod<WordListScope> wordListContextPod([] { return std::make_shared<WordListScope>(); });

// ---- the context ----------------------------------------------------------------------

WordListContextStateNotifier::WordListContextStateNotifier(QObject* parent) : QObject(parent) {}

// The setters all come through here. The new state is in place before the first signal, so a slot
// that reads state() sees the new values, and stateChanged comes after the narrower signals.
void WordListContextStateNotifier::replace(WordListContextState next) {
    // An equal state emits nothing, so choosing the current tab or list again does not reload
    // terms or drop caches.
    if (next == state_) return;
    const WordListContextState old = std::exchange(state_, std::move(next));
    if (old.currentWordListId != state_.currentWordListId || old.currentSpecialGroup != state_.currentSpecialGroup)
        emit listChanged();
    if (old.newWordListError != state_.newWordListError) emit errorChanged();
    if (old.searchQuery != state_.searchQuery) emit searchChanged();
    if (old.statusTab != state_.statusTab) emit tabChanged();
    if (old.filters != state_.filters) emit filtersChanged();
    emit stateChanged();
}

void WordListContextStateNotifier::setCurrentWordListId(std::optional<std::int64_t> id) {
    // An id of -1 becomes none here, so the rest of the code tests only for a missing id to
    // recognise the all-words group.
    if (id && *id < 0) id.reset();
    replace(state_.copyWith({.currentWordListId = id}));
}

// Clears just the list id; the currentSpecialGroup field keeps its value and decides which deck
// terms are shown.
void WordListContextStateNotifier::setCurrentSpecialGroup() {
    replace(state_.copyWith({.currentWordListId = std::optional<std::int64_t>{}}));
}

void WordListContextStateNotifier::setNewWordListError(std::optional<QString> error) {
    replace(state_.copyWith({.newWordListError = std::move(error)}));
}

void WordListContextStateNotifier::setSearchQuery(const QString& text) {
    // The cached display texts are lower-cased too, so a plain contains() finds a match regardless
    // of case. "  Haus " is stored as "haus", and a query of blanks becomes empty, which means no
    // search.
    replace(state_.copyWith({.searchQuery = text.trimmed().toLower()}));
}

void WordListContextStateNotifier::setStatusTab(WordListStatusTab tab) { replace(state_.copyWith({.statusTab = tab})); }

// Works on a copy, because replace() must still see the old filters to notice the change. With
// filters {a, b}, toggling a gives {b}, and toggling it again gives {b, a}.
void WordListContextStateNotifier::toggleFilter(WordListFilter filter) {
    std::vector<WordListFilter> next = state_.filters;
    const auto it = std::find(next.begin(), next.end(), filter);
    if (it != next.end())
        next.erase(it);
    else
        next.push_back(filter);
    replace(state_.copyWith({.filters = std::move(next)}));
}

void WordListContextStateNotifier::clearFilters() { replace(state_.copyWith({.filters = std::vector<WordListFilter>{}})); }

void WordListContextStateNotifier::reset() { replace(WordListContextState{}); }

// The notifier may be destroyed while the deletion is awaited, so members are reached through the
// guarded pointer afterwards. A failure is logged and leaves the selection alone.
QCoro::Task<void> WordListContextStateNotifier::deleteWordList(std::int64_t id) {
    QPointer<WordListContextStateNotifier> self(this);
    try {
        const WordListsRepository repository;
        QCoro::Task<bool> deleting = repository.deleteById(id);
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        if (self) self->log_.error(QStringLiteral("Deleting the word list failed"), LogError(e));
        co_return;
    }
    // Compared after the wait, not before: if the user has moved to another list meanwhile, that
    // choice stays.
    if (self && self->state_.currentWordListId == id) self->setCurrentSpecialGroup();
}

// The terms go first, while the list that names them still exists. A failure there is reported but
// does not stop the list's own deletion.
QCoro::Task<void> WordListContextStateNotifier::deleteWordListWithWords(std::int64_t id, bool withWords) {
    QPointer<WordListContextStateNotifier> self(this);
    if (withWords) {
        bool failed = false;
        try {
            QCoro::Task<void> deleting = wordsServicePod().deleteWordsByWordListId(id);
            co_await std::move(deleting);
        } catch (const std::exception& e) {
            failed = true;
            if (self) self->log_.error(QStringLiteral("Deleting the terms of a word list failed"), LogError(e));
        }
        if (failed) {
            // Showing the toast may itself throw; that is swallowed so that the list's deletion
            // still starts.
            try {
                toastServicePod().showErrorToast(uiTranslatorPod().translate(QStringLiteral("wordList.errors.deleteWordsWithList")));
            } catch (const std::exception&) {
            }
        }
    }
    // deleteWordList() is a member, so it can be started only while the notifier still exists
    // after the wait above.
    if (!self) co_return;
    self->deleteWordList(id);  // not waited for
}

// The terms are taken by value because the coroutine outlives the caller's statement; a reference
// could dangle once it suspends.
QCoro::Task<void> bringLearnedWordsBack(std::vector<WordRef> terms) {
    if (terms.empty()) co_return;
    // Read before the terms are moved into the service call, which leaves the vector unusable for
    // counting. For three terms it is 3.0, which picks the plural form and is printed as "3".
    const auto count = static_cast<double>(terms.size());
    try {
        QCoro::Task<void> marking = wordsServicePod().markWordsAsRevisionNeeded(std::move(terms));
        co_await std::move(marking);
        toastServicePod().showSuccessToast(
            i18nServicePod().translatePlural(QStringLiteral("word_list_page.learned.brought_back_toast"), count,
                                             {QString::number(count)}));
    } catch (const std::exception&) {
        // Nothing may be waiting for this task, so a failing error toast ends quietly here.
        try {
            toastServicePod().showErrorToast(uiTranslatorPod().translate(QStringLiteral("common.errors.unknown")));
        } catch (const std::exception&) {
        }
    }
}

// ---- plain derived records --------------------------------------------------------------

ReadyToLearnTerms computeReadyToLearnTerms(const std::vector<WordRef>& searched, const FlashcardLearningPreferences& prefs,
                                           bool isScriptBasedLanguage) {
    const auto mode = prefs.deckFillingMode;
    // A limit of 0 stands for no limit, both for an unlimited session and for a stored limit of 0.
    const std::int64_t limit = prefs.isUnlimitedSession ? 0 : prefs.sessionWordsLimit;
    ReadyToLearnTerms out;
    out.terms = LearningManagerHelper::prepareWordsByMode(searched, mode, limit);
    // A second pass without the limit finds how many terms are ready in total. It is skipped when
    // the first pass already had no limit.
    const auto allReady = limit == 0 ? out.terms : LearningManagerHelper::prepareWordsByMode(searched, mode, 0);
    // The plan is built from the limited terms, so the planned count and hasCards describe this
    // lesson and not the extra terms.
    const auto plan = LearningManagerHelper::buildStackPlan(out.terms, prefs, isScriptBasedLanguage);
    // With 25 ready terms and a limit of 10 this gives 15. The sizes are made signed before
    // subtracting, since an unsigned difference would wrap round instead of going below zero.
    out.extraWordCount = std::max<std::int64_t>(0, static_cast<std::int64_t>(allReady.size()) -
                                                       static_cast<std::int64_t>(out.terms.size()));
    out.plannedWordCount = static_cast<std::int64_t>(plan.plannedWordsCount());
    out.hasCards = !plan.isEmpty();
    return out;
}

// The pointers are dereferenced unchecked, so the terms must not be null.
WordListStatusCounts WordListStatusCounts::of(const std::vector<WordRef>& terms) {
    WordListStatusCounts c;
    c.totalCount = static_cast<std::int64_t>(terms.size());
    for (const auto& t : terms)
        if (WordIsarX::isLearned(*t)) ++c.learnedCount;
    return c;
}

std::pair<std::vector<WordList>, std::vector<WordList>> splitDeckWordLists(const std::vector<WordList>& lists) {
    std::pair<std::vector<WordList>, std::vector<WordList>> out;
    // One pass that appends to either half, which is what keeps the input order in both.
    for (const auto& l : lists) (l.source == WordListSource::publicDeck ? out.first : out.second).push_back(l);
    return out;
}

std::vector<WordList> wordListsProvider(const std::vector<WordList>& listing, bool includeEmpty) {
    std::vector<WordList> out;
    for (const auto& l : listing)
        if (includeEmpty || WordListX::wordsCount(l) != 0) out.push_back(l);
    return out;
}

// The "All words" list is recognised by its name alone. The filtered vector is a temporary owned
// by this loop, so its lists can be moved out without touching the caller's listing.
std::vector<WordList> realWordListsProvider(const std::vector<WordList>& listing, bool includeEmpty) {
    std::vector<WordList> out;
    for (auto& l : wordListsProvider(listing, includeEmpty))
        if (l.wordListName != WordListsService::kAllWords) out.push_back(std::move(l));
    return out;
}

// ---- derived data -----------------------------------------------------------------------

WordListDerivedData::WordListDerivedData(WordListContextStateNotifier* context, QObject* parent)
    : QObject(parent), context_(context) {
    // Another list means new terms, a tab or filter change keeps the terms but needs a new visible
    // mask, and a search change needs just the search pass. Wiring a signal to a broader step
    // would throw away caches that are still good.
    connect(context, &WordListContextStateNotifier::listChanged, this, [this] { followList(); });
    connect(context, &WordListContextStateNotifier::tabChanged, this, [this] { invalidateVisible(); });
    connect(context, &WordListContextStateNotifier::filtersChanged, this, [this] { invalidateVisible(); });
    connect(context, &WordListContextStateNotifier::searchChanged, this, [this] { invalidateSearched(); });
}

void WordListDerivedData::start() {
    // A second call would connect the services' signals twice and handle their changes twice.
    if (started_) return;
    started_ = true;
    auto words = wordsServicePod.get();
    // The sort order and deck are remembered before the first followList(), because
    // onDeckChanged() compares against them and mapToDeck() looks terms up in the remembered deck.
    lastSort_ = words->sortBy();
    lastDeck_ = words->currentDeck();
    connect(words.get(), &WordsService::changed, this, [this] { onDeckChanged(); });
    auto information = termInformationServicePod.get();
    connect(information.get(), &TermInformationService::stored, this,
            [this](const TermInformation& record) { onInformationStored(record); });
    auto prefs = userPreferencesPod.get();
    // Preferences affect only the lesson's terms, so the masks, order and counts stay cached.
    connect(prefs.get(), &UserPreferenceService::changed, this, [this] {
        ready_.reset();
        emit readyToLearnChanged();
    });
    // Runs again although a list may already be selected: before the start, followList() returns
    // without reading the deck or subscribing.
    followList();
}

// While draft_ is set, deck and list changes leave terms_ alone. Ending the draft goes through
// followList(), which fetches the selected list's terms anew.
void WordListDerivedData::setDraftWords(std::optional<std::vector<WordRef>> draft) {
    draft_ = std::move(draft);
    if (draft_)
        setTerms(*draft_, std::nullopt);
    else
        followList();
}

// The one place that replaces terms_. Terms with no error mean ready, neither means loading, and
// an error without terms means failed.
void WordListDerivedData::setTerms(std::optional<std::vector<WordRef>> terms, std::optional<QString> error) {
    terms_ = std::move(terms);
    termsError_ = std::move(error);
    // The masks, entries and order are indexed by position in terms_, so they are dropped
    // together, and before the first signal, because a slot may call a getter at once.
    entriesValid_ = visibleValid_ = searchedValid_ = orderValid_ = false;
    ready_.reset();
    counts_.reset();
    emit termsChanged();
    emit countsChanged();
    emit visibleChanged();
    emit shownChanged();
    emit readyToLearnChanged();
}

void WordListDerivedData::followList() {
    if (!context_) return;
    // Makes loads already under way for the previous list stale; they compare their own number
    // with this one and stop.
    ++listGeneration_;
    // Later, not now: this may run inside the subscription's first answer (a missing list
    // sends the screen back to all words), and the subscription still connects to it.
    if (listSubscription_) listSubscription_->deleteLater();
    listSubscription_ = nullptr;
    listRecord_.reset();
    const auto id = context_->state().currentWordListId;
    if (!id) {
        // The all-words group has no stored record, so a list carrying the group's label stands in
        // for it and is available even before the start.
        currentList_ = WordList::create(WordListSpecialGroupX::label(context_->state().currentSpecialGroup));
        listError_.reset();
        emit currentWordListChanged();
        // The list's name has changed, but draft terms stay whatever list is selected. Before the
        // start the deck is not read either, so terms_ is left as it is.
        if (draft_) return;
        if (!started_) return;
        try {
            const auto& words = wordsServicePod();
            // A deck still loading gives neither terms nor error, which readers see as loading;
            // onDeckChanged() fills the terms in later.
            if (words.isDeckLoaded())
                setTerms(WordListSpecialGroupX::filterWords(context_->state().currentSpecialGroup, words.currentDeck()),
                         std::nullopt);
            else
                setTerms(std::nullopt, std::nullopt);
        } catch (const std::exception& e) {
            setTerms(std::nullopt, errorKeyOf(e));
        }
        return;
    }
    // With both list and error cleared, isCurrentWordListLoading() is true until the subscription
    // answers, and the previous list's terms are not shown under the new one.
    currentList_.reset();
    listError_.reset();
    emit currentWordListChanged();
    if (!draft_) setTerms(std::nullopt, std::nullopt);
    if (!started_) return;
    // A fresh object for this subscription, handed to the service with the callback. It is a child
    // of this object, so it goes at the latest when this does.
    listSubscription_ = new QObject(this);
    // Captured by value, so a late callback still carries the number of the list it was made for,
    // even after listGeneration_ has moved on.
    const std::uint64_t generation = listGeneration_;
    QPointer<WordListDerivedData> self(this);
    const std::int64_t listId = *id;
    try {
        wordListsServicePod().listenWordListById(listId, listSubscription_,
                                                 [self, listId, generation](std::optional<WordList> list) {
                                                     if (self) self->loadListTerms(listId, std::move(list), generation);
                                                 });
    } catch (const std::exception& e) {
        listError_ = errorKeyOf(e);
        emit currentWordListChanged();
        // A slot of the signal just sent may have destroyed this object or selected another list,
        // whose terms must not be overwritten by this error.
        if (!self || generation != self->listGeneration_) return;
        if (!draft_) setTerms(std::nullopt, errorKeyOf(e));
    }
}

// Called on the list subscription's answers and not awaited by the caller, so errors are stored
// for the readers rather than thrown.
QCoro::Task<void> WordListDerivedData::loadListTerms(std::int64_t id, std::optional<WordList> list,
                                                     std::uint64_t generation) {
    // Needed after the wait for the database and after emitted signals, since this object may be
    // gone by then.
    QPointer<WordListDerivedData> self(this);
    if (generation != listGeneration_) co_return;  // a list that is no longer followed
    if (!list) {
        const QString error = QStringLiteral("word list %1 does not exist").arg(id);
        listError_ = error;
        currentList_.reset();
        emit currentWordListChanged();
        // A reader may have switched to another list meanwhile (a missing list sends the
        // screen back to all words): its terms stay.
        if (generation != listGeneration_) co_return;
        if (!draft_) setTerms(std::nullopt, error);
        co_return;
    }
    try {
        auto opening = isarServicePod().isar();
        const auto db = co_await std::move(opening);
        // The wait may have lasted long enough for another list to be chosen. There is no further
        // suspension while the links are loaded, so one check here covers the loop below.
        if (!self || generation != self->listGeneration_) co_return;
        // The list's links come first, as they fill the words that the loop then completes one by
        // one.
        WordListLinks::load(*db, *list);
        for (auto& w : list->words) {
            WordIsarLinks::load(*db, w);
            hydrateTermInformationDictionaryIdsFromWord(w);
        }
    } catch (const std::exception& e) {
        if (!self || generation != self->listGeneration_) co_return;
        listError_ = errorKeyOf(e);
        emit currentWordListChanged();
        // Checked a second time because slots of the signal have run since the check above.
        if (!self || generation != self->listGeneration_) co_return;
        if (!draft_) setTerms(std::nullopt, errorKeyOf(e));
        co_return;
    }
    // Kept besides currentList_ so that the members can be mapped again when the deck changes,
    // without another database read.
    listRecord_ = list;
    currentList_ = list;
    listError_.reset();
    emit currentWordListChanged();
    if (!draft_) setTerms(mapToDeck(list->words), std::nullopt);
}

// Returns the deck's own objects where it has them, so that list and deck share the same current
// terms. If the members have ids 5 and 9 and the deck holds only 5, the result is the deck's term
// 5 and a copy of member 9, in the members' order.
std::vector<WordRef> WordListDerivedData::mapToDeck(const std::vector<WordIsar>& members) const {
    std::unordered_map<std::int64_t, WordRef> byId;
    byId.reserve(lastDeck_.size());
    for (const auto& t : lastDeck_) byId.emplace(t->id, t);
    std::vector<WordRef> out;
    out.reserve(members.size());
    for (const auto& m : members) {
        const auto it = byId.find(m.id);
        out.push_back(it != byId.end() ? it->second : std::make_shared<WordIsar>(m));
    }
    return out;
}

// Handles the service's single signal for both sort and deck changes by comparing with the values
// remembered last time.
void WordListDerivedData::onDeckChanged() {
    const auto& words = wordsServicePod();
    const bool sortChanged = words.sortBy() != lastSort_;
    // The second test catches a change in loading alone. An empty deck that finishes loading
    // equals the remembered empty one, but the deck is loaded while terms_ is still missing, so
    // this counts as a change and ends the loading state.
    const bool deckChanged = words.currentDeck() != lastDeck_ || !words.isDeckLoaded() != !terms_.has_value();
    lastSort_ = words.sortBy();
    // A new sort order alone keeps the terms, masks and lower-cased texts; just the order is
    // worked out again.
    if (sortChanged && !deckChanged) {
        orderValid_ = false;
        emit shownChanged();
        return;
    }
    // Updated even while a draft is shown, because mapToDeck() and onInformationStored() use the
    // remembered deck later.
    lastDeck_ = words.currentDeck();
    if (draft_ || !context_) return;
    if (!context_->state().currentWordListId) {
        if (words.isDeckLoaded())
            setTerms(WordListSpecialGroupX::filterWords(context_->state().currentSpecialGroup, lastDeck_), std::nullopt);
        else
            setTerms(std::nullopt, std::nullopt);
    } else if (listRecord_) {
        // Marking terms learned replaces the deck: the list's terms follow at once.
        setTerms(mapToDeck(listRecord_->words), std::nullopt);
    }
}

// A stored information record reaches the terms that link to it: the deck's copies are
// replaced (every reader of the deck sees them, this list through onDeckChanged), and so are
// terms of a stored list that the deck does not hold.
void WordListDerivedData::onInformationStored(const TermInformation& record) {
    // Unsaved records share this id, so matching by it would give the record to unrelated terms.
    if (record.id == kUnsavedRecordId) return;
    // Gives a changed copy, or null when the term needs none. The term is copied because other
    // holders of the pointer share the original.
    const auto renewed = [&](const WordRef& term) -> WordRef {
        if (!term || !term->information || term->information->id != record.id) return nullptr;
        auto copy = std::make_shared<WordIsar>(*term);
        copy->information = record;
        hydrateTermInformationDictionaryIdsFromWord(*copy);
        // Compared after the dictionary ids are filled in, as terms of a loaded list had theirs
        // filled in too. Without this test an unchanged record would still replace terms and send
        // signals.
        if (*copy->information == *term->information) return nullptr;  // the term has it already
        return copy;
    };
    std::vector<WordRef> deckCopies;
    // The copies are collected before the service is called, since its change signal can lead to
    // onDeckChanged(), which replaces lastDeck_.
    for (const auto& t : lastDeck_)
        if (auto copy = renewed(t)) deckCopies.push_back(std::move(copy));
    if (!deckCopies.empty()) {
        try {
            wordsServicePod().syncSavedTermsIntoCurrentDeck(deckCopies);
        } catch (const std::exception&) {
            // No deck service: the list's own terms are still renewed below.
        }
    }
    // The kept record must change as well: mapToDeck() copies members missing from the deck out of
    // it, and the next deck change would otherwise bring the old information back.
    if (listRecord_) {
        for (auto& w : listRecord_->words)
            if (w.information && w.information->id == record.id) {
                w.information = record;
                hydrateTermInformationDictionaryIdsFromWord(w);
            }
    }
    if (!terms_ || draft_) return;
    bool any = false;
    // Read after the deck was synchronised, so terms already replaced through onDeckChanged() are
    // found equal and skipped; what is left are terms the deck does not hold.
    std::vector<WordRef> terms = *terms_;
    for (auto& t : terms)
        if (auto copy = renewed(t)) {
            t = std::move(copy);
            any = true;
        }
    if (any) setTerms(std::move(terms), termsError_);
}

// Builds one entry per term at the same index. Only setTerms() makes the entries stale, so typing,
// tabs and filters reuse them.
void WordListDerivedData::ensureEntries() {
    if (entriesValid_ || !terms_) return;
    entries_.clear();
    entries_.reserve(terms_->size());
    for (const auto& t : *terms_)
        entries_.push_back(Entry{WordIsarX::displayText(*t).toLower(), WordIsarX::displayTranslation(*t).toLower(),
                                 TermAnswerStats::of(*t)});
    entriesValid_ = true;
}

void WordListDerivedData::ensureVisible() {
    if (visibleValid_ || !terms_ || !context_) return;
    // Called even without filters, because ensureSearched() reads the entries and relies on this
    // method to have built them.
    ensureEntries();
    const auto& state = context_->state();
    std::vector<TermAnswerStats> stats;
    visibleMask_.assign(terms_->size(), true);
    if (!state.filters.empty()) {
        stats.reserve(entries_.size());
        for (const auto& e : entries_) stats.push_back(e.stats);
        // One moment is used for the whole pass, so the terms are judged against the same time.
        // Without a clock service the system clock takes over, and the mask is kept until
        // something invalidates it.
        Instant now;
        try {
            now = clockPod().now();
        } catch (const std::exception&) {
            now = SystemClock().now();
        }
        visibleMask_ = wordListFilterMask(*terms_, stats, state.filters, now);
    }
    // The tab can only remove terms the filters kept, so a term must pass both.
    if (state.statusTab != WordListStatusTab::all)
        for (std::size_t i = 0; i < terms_->size(); ++i)
            if (visibleMask_[i] && !WordListStatusTabs::includes(state.statusTab, *(*terms_)[i])) visibleMask_[i] = false;
    visibleValid_ = true;
}

void WordListDerivedData::ensureSearched() {
    if (searchedValid_ || !terms_ || !context_) return;
    ensureVisible();
    const QString& q = context_->state().searchQuery;
    // Starts from the visible mask, so a search never brings back a term that the tab or filters
    // hid. The query "hau" keeps a visible term whose text or translation contains it, such as
    // "das haus".
    searchedMask_ = visibleMask_;
    if (!q.isEmpty())
        for (std::size_t i = 0; i < searchedMask_.size(); ++i)
            if (searchedMask_[i] && !entries_[i].text.contains(q) && !entries_[i].translation.contains(q))
                searchedMask_[i] = false;
    searchedValid_ = true;
}

void WordListDerivedData::ensureOrder() {
    if (!terms_) return;
    // The service is asked directly, as its order may differ from the remembered one, for instance
    // before the start. If it cannot be reached, the remembered order serves.
    WordIsarSortBy sort = lastSort_;
    try {
        sort = wordsServicePod().sortBy();
    } catch (const std::exception&) {
    }
    if (orderValid_ && orderSort_ == sort) return;
    // Sorts all terms, hidden ones included, so that changing the tab, filters or search needs no
    // new sort.
    order_ = WordIsarSortBys::sortedIndexes(sort, *terms_);
    orderSort_ = sort;
    orderValid_ = true;
}

// The sort order, entries and counts survive, as they depend on the terms and not on tab or
// filters. The lesson's terms are dropped because they come from the searched ones.
void WordListDerivedData::invalidateVisible() {
    visibleValid_ = searchedValid_ = false;
    ready_.reset();
    emit visibleChanged();
    emit shownChanged();
    emit readyToLearnChanged();
}

// The visible mask stays valid, so visibleChanged is not sent.
void WordListDerivedData::invalidateSearched() {
    searchedValid_ = false;
    ready_.reset();
    emit shownChanged();
    emit readyToLearnChanged();
}

std::optional<std::vector<WordRef>> WordListDerivedData::visibleTerms() {
    if (!terms_) return std::nullopt;
    ensureVisible();
    std::vector<WordRef> out;
    for (std::size_t i = 0; i < terms_->size(); ++i)
        if (visibleMask_[i]) out.push_back((*terms_)[i]);
    return out;
}

std::optional<std::vector<WordRef>> WordListDerivedData::searchedTerms() {
    if (!terms_) return std::nullopt;
    ensureSearched();
    std::vector<WordRef> out;
    for (std::size_t i = 0; i < terms_->size(); ++i)
        if (searchedMask_[i]) out.push_back((*terms_)[i]);
    return out;
}

// Walks the sorted indexes and skips masked-out terms. With order {1, 2, 0} and mask {true, false,
// true} the result is term 2, then term 0.
std::optional<std::vector<WordRef>> WordListDerivedData::shownTerms() {
    if (!terms_) return std::nullopt;
    ensureSearched();
    ensureOrder();
    std::vector<WordRef> out;
    for (std::size_t i : order_)
        if (searchedMask_[i]) out.push_back((*terms_)[i]);
    return out;
}

// Counts all terms of the list regardless of tab, filters and search, so the numbers stay put
// while the user narrows the view.
std::optional<WordListStatusCounts> WordListDerivedData::statusCounts() {
    if (!terms_) return std::nullopt;
    if (!counts_) counts_ = WordListStatusCounts::of(*terms_);
    return counts_;
}

std::optional<ReadyToLearnTerms> WordListDerivedData::readyToLearnTerms() {
    if (!terms_) return std::nullopt;
    if (ready_) return ready_;
    // Has a value here because terms_ was checked above; it is dereferenced below without another
    // test.
    const auto searched = searchedTerms();
    FlashcardLearningPreferences prefs;
    bool scriptBased = false;
    // If a service cannot be read, whatever was not yet read keeps its default, and a result is
    // still given. It is cached like any other until the terms, view or preferences change.
    try {
        prefs = userPreferencesPod().state().flashcardLearningPreferences;
        scriptBased = LanguageScriptConfig::isScriptBasedLanguageCode(
            wordsServicePod().currentLanguagePair().originLanguage.languageCode);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Reading the lesson preferences failed"), LogError(e));
    }
    ready_ = computeReadyToLearnTerms(*searched, prefs, scriptBased);
    return ready_;
}

// ---- the scope --------------------------------------------------------------------------

WordListScope::WordListScope(std::optional<std::int64_t> wordListId, std::optional<std::vector<WordRef>> draftWords,
                             QObject* parent)
    : QObject(parent), context_(new WordListContextStateNotifier(this)), derived_(new WordListDerivedData(context_, this)) {
    // The create-list form's refusals reach the scope from the start, wherever the form
    // opens, not only once a list view runs.
    try {
        // The context is the receiver, so the connection ends with it and the captured pointer is
        // not used after its destruction.
        connect(wordListsServicePod.get().get(), &WordListsService::newWordListErrorChanged, context_,
                [context = context_](std::optional<QString> error) { context->setNewWordListError(std::move(error)); });
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("word_list_context")).error(QStringLiteral("Following the new list's refusals failed"), e);
    }
    // The derived data is already connected, so a given id reaches followList() at once, but the
    // stored list is not subscribed to before the start.
    context_->setCurrentWordListId(wordListId);
    if (draftWords) derived_->setDraftWords(std::move(draftWords));
}

void WordListScope::watch() {
    // Only the step from 0 to 1 starts the derived data; after a later return to 0, start() finds
    // itself already started and does nothing.
    if (watchers_++ == 0) derived_->start();
}

void WordListScope::unwatch() {
    // An unmatched call is ignored, so the count cannot go below zero and the next watch() still
    // sees the first watcher.
    if (watchers_ == 0) return;
    // Resets the context but leaves the derived data following the services, so it is current when
    // the next watcher comes.
    if (--watchers_ == 0) context_->reset();
}

}  // namespace tavirol
