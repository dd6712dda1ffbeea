/*
 * Turns the state of a scope, its context record and its derived term lists, into what a list view
 * shows, and turns taps into changes of that context or into service calls. A tap on a tab or a
 * filter only writes to the context; the signals connected in attach() bring the result back, and
 * refreshShown() copies the rows into shown_. The selection lives here as ids in tap order, and
 * the row flags in the terms model are a copy, so code that changes the ids calls
 * refreshSelectionMarks() afterwards. Service work runs in coroutines that hold a QPointer to the
 * view model and test it after the wait.
 */
#include "features/word_list/word_list_view_model.h"

#include "shared/helpers/app_haptics.h"

#include "api/client_environment.h"
#include "core/navigation/app_navigation.h"
#include "features/term_addition/term_addition_screen_model.h"
#include "features/term_view/term_in_deck_state.h"
#include "features/word_list/word_list_answer_stats.h"
#include "shared/services/feature_reveal_service.h"
#include "shared/services/user_preference_service.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/confirmation_modal.h"
#include "shared/components/lesson_engine.h"
#include "shared/components/toast_service.h"
#include "shared/components/word_card.h"
#include "shared/helpers/guarded.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

#include <QTimer>
#include <unordered_set>

namespace tavirol {

namespace {

// Adds a term that the add-term flow saved to the list shown at the tap; one already in it
// stays in it.
QCoro::Task<void> addCreatedTermToList(std::int64_t listId, std::int64_t termId) {
    try {
        // The list service takes terms, not ids, so the new term is read back first; when there is
        // none to read, nothing is added.
        auto reading = wordsServicePod().getTerm(termId);
        const auto term = co_await std::move(reading);
        if (!term) co_return;
        auto adding = wordListsServicePod().addWordsToWordLists({listId}, {*term});
        co_await std::move(adding);
    } catch (const std::exception& e) {
        // The callers drop the task, so an exception that left this coroutine would reach nobody;
        // it ends here in the log.
        DevLogger(QStringLiteral("word_list_view")).error(QStringLiteral("Adding the new term to the list failed"), LogError(e));
    }
}

}  // namespace

// ---- the shown terms ----

QVariant WordListTermsModel::data(const QModelIndex& index, int role) const {
    // An index can outlive a change of the rows, so the row is checked against the current size;
    // isValid() already rules out negative rows.
    if (!index.isValid() || index.row() >= int(terms_.size())) return {};
    const WordIsar& t = *terms_[std::size_t(index.row())];
    switch (role) {
        // Ids leave as double, the number type of QML, which holds whole numbers exactly up to
        // 2^53. The methods that take an id from the view cast it back to a 64-bit integer.
        case TermIdRole: return double(t.id);
        case SelectedRole: return bool(selected_[std::size_t(index.row())]);
        case LearnedRole: return WordIsarX::isLearned(t);
        case HistoryRole: return t.repetitions;
        case TextRole: return t.text;
        case ViewRole: return QVariant::fromValue(view_);
        default: return {};
    }
}

// These names are what row delegates bind to, so renaming one here means changing the delegates
// that read it.
QHash<int, QByteArray> WordListTermsModel::roleNames() const {
    return {{TermIdRole, "termId"}, {SelectedRole, "selected"}, {LearnedRole, "learned"}, {HistoryRole, "history"},
            {TextRole, "termText"}, {ViewRole, "view"}};
}

// Replaces all rows. The flags are resized inside the reset because data() reads terms_ and
// selected_ with the same row number and a view may read as soon as the reset ends. Marking comes
// after it, since row changes must not be signalled during a reset. With ids 4, 7, 9 and 7
// selected, the view gets a reset with three clear flags, then one change for row 1.
void WordListTermsModel::setTerms(std::vector<WordRef> terms, const std::vector<std::int64_t>& selected) {
    beginResetModel();
    terms_ = std::move(terms);
    selected_.assign(terms_.size(), false);
    endResetModel();
    setSelected(selected);
}

// Brings the flags in line with the ids and signals just the rows whose flag flips, so a tap keeps
// the scroll position and the delegates. Going from {4, 7} to {7, 9} signals the rows of 4 and 9.
// Ids without a row here are ignored.
void WordListTermsModel::setSelected(const std::vector<std::int64_t>& selected) {
    const std::unordered_set<std::int64_t> ids(selected.begin(), selected.end());
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        const bool now = ids.contains(terms_[i]->id);
        if (now == selected_[i]) continue;
        selected_[i] = now;
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at, {SelectedRole});
    }
}

// ---- the view ----

WordListViewModel::WordListViewModel(QObject* parent) : QObject(parent) {
    // Labels are translated at the moment they are read, so after a change of language it is
    // enough to signal, and the view reads them again.
    followInterfaceLanguage(this, [this] {
        emit termsChanged();
        emit stateChanged();
    });
    // The view model starts on the pod's scope; setScope() can swap it later and detaches from
    // this one first.
    guarded(log_, QStringLiteral("Opening the word list"), [&] { setScope(wordListContextPod.get()); });
}

WordListViewModel::~WordListViewModel() {
    // watch() and unwatch() have to balance on a scope that others may share; watching_ tells
    // whether attach() got as far as watch(). The connections need no work here, as QObject drops
    // them with the receiver.
    if (scope_ && watching_) scope_->unwatch();
}

// Moves the view to another scope, or to none. The old scope is let go first: its signals would
// otherwise keep running the handlers below, which read scope_ and would then mix one scope's
// events with another's data.
void WordListViewModel::setScope(std::shared_ptr<WordListScope> scope) {
    if (scope_) {
        disconnect(&scope_->context(), nullptr, this, nullptr);
        disconnect(&scope_->derived(), nullptr, this, nullptr);
        if (watching_) scope_->unwatch();
        // Cleared before the new scope is attached, so that a failure on the way to its watch()
        // does not lead to an unwatch() it never earned.
        watching_ = false;
    }
    scope_ = std::move(scope);
    emit extraActionChanged();
    if (!scope_) return;
    attach();
}

void WordListViewModel::setExtraActions(std::shared_ptr<const WordListExtraActions> extraActions) {
    extraActions_ = std::move(extraActions);
    emit extraActionChanged();
}

// Needs scope_ to be set. The order matters: the last seen list and tab are noted before
// connecting, so the first state change is compared with real values; the signals are connected
// before watch(), so nothing it sets off is missed; refreshShown() comes last and takes over what
// is there already.
void WordListViewModel::attach() {
    auto& ctx = scope_->context();
    auto& derived = scope_->derived();
    lastListId_ = ctx.state().currentWordListId;
    lastTab_ = ctx.state().statusTab;
    searchText_ = ctx.state().searchQuery;
    connect(&ctx, &WordListContextStateNotifier::stateChanged, this, [this] {
        const auto& s = scope_->context().state();
        // Switching the list, the group or the tab ends the selection; search keeps it.
        if (s.currentWordListId != lastListId_ || s.statusTab != lastTab_) resetSelection();
        // Noted only after the comparison above, or no switch would ever be seen.
        lastListId_ = s.currentWordListId;
        lastTab_ = s.statusTab;
        emit stateChanged();
        // aboutAnswers() reads the tab and the filters, so a change of the context can change the
        // cards too.
        emit cardChanged();
    });
    connect(&derived, &WordListDerivedData::currentWordListChanged, this, [this] {
        // A list that cannot be read sends the view back to all words.
        if (scope_->derived().currentWordListError()) scope_->context().setCurrentSpecialGroup();
        emit listChanged();
    });
    // The selection is pruned against visibleTerms(), the same set that selectedTerms() resolves
    // against, while the rows come from shownTerms(). A term without a row can therefore still be
    // selected.
    connect(&derived, &WordListDerivedData::visibleChanged, this, [this] { pruneSelection(); });
    connect(&derived, &WordListDerivedData::shownChanged, this, [this] { refreshShown(); });
    connect(&derived, &WordListDerivedData::termsChanged, this, [this] { refreshShown(); });
    connect(&derived, &WordListDerivedData::readyToLearnChanged, this, [this] { emit footerChanged(); });
    guarded(log_, QStringLiteral("Following the card settings"), [&] {
        connect(userPreferencesPod.get().get(), &UserPreferenceService::changed, this, [this] { emit cardChanged(); });
    });
    scope_->watch();
    watching_ = true;
    refreshShown();
}

void WordListViewModel::setWordListId(double id) {
    if (id == wordListId_) return;
    wordListId_ = id;
    emit wordListIdChanged();
    // A negative id is stored and announced but leaves the context as it is.
    if (id < 0 || !scope_) return;
    QPointer<WordListViewModel> self(this);
    // The context changes on the next turn of the event loop, so its signals do not run in the
    // middle of a property write. By then the scope may have been swapped or removed, which is why
    // it is looked up again and not captured.
    QTimer::singleShot(0, this, [self, id] {
        if (self && self->scope_) self->scope_->context().setCurrentWordListId(std::int64_t(id));
    });
}

QString WordListViewModel::title() const {
    if (!scope_) return {};
    const auto& list = scope_->derived().currentWordList();
    if (!list) return {};
    // The view of all words has no list id and gets a translated label; a list whose name is empty
    // falls back to the same label. While no list has been read the title is empty, and
    // titleLoaded() tells that case apart.
    if (list->wordListName.isEmpty() || !scope_->context().state().currentWordListId)
        return guarded(log_, QStringLiteral("Reading the list name"),
                       [] { return WordListSpecialGroupX::label(WordListSpecialGroup::allWords); }, QString());
    return list->wordListName;
}

bool WordListViewModel::titleLoaded() const { return scope_ && scope_->derived().currentWordList().has_value(); }
// Having no scope counts as loading, not as failed or loaded: the two neighbours answer false
// then.
bool WordListViewModel::loading() const { return !scope_ || scope_->derived().isLoading(); }
bool WordListViewModel::failed() const { return scope_ && scope_->derived().termsError().has_value(); }

QVariantList WordListViewModel::tabs() const {
    QVariantList out;
    if (!scope_) return out;
    const auto counts = scope_->derived().statusCounts();
    for (auto tab : WordListStatusTabs::kAll) {
        QVariantMap item{{QStringLiteral("label"), guarded(log_, QStringLiteral("Translating a tab"),
                                                           [&] { return uiTranslatorPod().translate(WordListStatusTabs::labelKey(tab)); },
                                                           WordListStatusTabs::name(tab))},
                         {QStringLiteral("value"), WordListStatusTabs::name(tab)}};
        // The count is left out while the counts are unknown, so a view can tell "not known yet"
        // from a tab with 0 terms.
        if (counts) {
            const std::int64_t n = tab == WordListStatusTab::all        ? counts->totalCount
                                   : tab == WordListStatusTab::learning ? counts->learningCount()
                                                                        : counts->learnedCount;
            item.insert(QStringLiteral("count"), double(n));
        }
        out << item;
    }
    return out;
}

QString WordListViewModel::statusTab() const {
    return scope_ ? WordListStatusTabs::name(scope_->context().state().statusTab) : QStringLiteral("all");
}
bool WordListViewModel::learnedTab() const {
    return scope_ && scope_->context().state().statusTab == WordListStatusTab::learned;
}

void WordListViewModel::setSearchText(const QString& text) {
    // searchText_ holds the text last sent or taken over in attach(), so a text field that echoes
    // its own value does not start another search.
    if (!scope_ || text == searchText_) return;
    searchText_ = text;
    // The text goes on as typed. searchWordListTerms() expects it trimmed and lower-cased, and
    // that is not done at this point.
    scope_->context().setSearchQuery(text);
}

int WordListViewModel::filterCount() const { return scope_ ? int(scope_->context().state().filters.size()) : 0; }

QVariantList WordListViewModel::activeFilters() const {
    QVariantList out;
    if (!scope_) return out;
    const auto& state = scope_->context().state();
    // Walks the full list of filters and not the selected ones, so the result has the fixed
    // declaration order however the filters were tapped.
    for (auto f : WordListFilters::all()) {
        if (!state.hasFilter(f)) continue;
        const QString text = guarded(
            log_, QStringLiteral("Translating a filter"),
            [&] {
                QString label = uiTranslatorPod().translate(WordListFilters::labelKey(f));
                // The label of such a filter gets its section's label in front, as "section:
                // filter", since the filter is shown here away from its section heading.
                if (WordListFilters::section(f) == WordListFilterSection::timesPractised)
                    label = uiTranslatorPod().translate(WordListFilterSections::labelKey(WordListFilterSection::timesPractised)) +
                            QStringLiteral(": ") + label;
                return label;
            },
            WordListFilters::name(f));
        out << QVariantMap{{QStringLiteral("name"), WordListFilters::name(f)}, {QStringLiteral("text"), text}};
    }
    return out;
}

QString WordListViewModel::sortName() const {
    return guarded(log_, QStringLiteral("Reading the sort order"),
                   [] { return WordIsarSortBys::name(wordsServicePod().sortBy()); }, QString());
}

QString WordListViewModel::sortLabel() const {
    return guarded(log_, QStringLiteral("Reading the sort order"), [] {
        // The translation key is built from value(), whereas sortName() returns name(); the two
        // are not interchangeable.
        return uiTranslatorPod().translate(QStringLiteral("word_list_page.sortBy.") +
                                           WordIsarSortBys::value(wordsServicePod().sortBy()));
    }, QString());
}

// Tells why there are no rows; the result is empty while that is not settled or when there are
// rows. The choice looks at the filters alone: with one filter set it is "noFilterMatches", and
// with none it is "empty", also when a search text is what left no rows.
QString WordListViewModel::emptyKind() const {
    if (!scope_ || loading() || failed() || shownCount() > 0) return {};
    return scope_->context().state().filters.empty() ? QStringLiteral("empty") : QStringLiteral("noFilterMatches");
}

// Resolves the ids to terms for the bulk actions. The result follows the list, not the taps: with
// visible ids 5, 8, 2 and taps on 2 then 5 it is 5, 2. It is empty while the visible terms are not
// available, even if ids are selected.
std::vector<WordRef> WordListViewModel::selectedTerms() const {
    if (!scope_ || selectedIds_.empty()) return {};
    const auto visible = scope_->derived().visibleTerms();
    return visible ? resolveSelectedWords(selectedIds_, *visible) : std::vector<WordRef>{};
}

bool WordListViewModel::allShownSelected() const {
    const auto& shown = shown_.terms();
    // std::all_of is true for an empty range, so without this line an empty list would count as
    // fully selected.
    if (shown.empty()) return false;
    const std::unordered_set<std::int64_t> ids(selectedIds_.begin(), selectedIds_.end());
    return std::all_of(shown.begin(), shown.end(), [&](const WordRef& t) { return ids.contains(t->id); });
}

// Picks one footer, the first match winning: none while picking, then the selection bar, then the
// learned tab's button, then practice. An empty string means no footer. The learned tab never
// offers practice, even with cards ready.
QString WordListViewModel::footerMode() const {
    if (picking_) return {};
    if (selectionMode_) return QStringLiteral("selection");
    if (!scope_) return {};
    if (learnedTab()) return shownCount() > 0 ? QStringLiteral("bringBack") : QString();
    const auto ready = guarded(log_, QStringLiteral("Reading the ready terms"),
                               [&] { return scope_->derived().readyToLearnTerms(); }, std::optional<ReadyToLearnTerms>());
    return ready && ready->hasCards ? QStringLiteral("practise") : QString();
}

// Zero means either that nothing is planned or that the ready terms are not known; footerMode()
// decides whether the number is shown at all.
int WordListViewModel::practiseCount() const {
    if (!scope_) return 0;
    const auto ready = guarded(log_, QStringLiteral("Reading the ready terms"),
                               [&] { return scope_->derived().readyToLearnTerms(); }, std::optional<ReadyToLearnTerms>());
    return ready ? int(ready->plannedWordCount) : 0;
}

int WordListViewModel::practiseExtraCount() const {
    if (!scope_) return 0;
    const auto ready = guarded(log_, QStringLiteral("Reading the ready terms"),
                               [&] { return scope_->derived().readyToLearnTerms(); }, std::optional<ReadyToLearnTerms>());
    return ready ? int(ready->extraWordCount) : 0;
}

void WordListViewModel::refreshShown() {
    if (!scope_) return;
    guarded(log_, QStringLiteral("Showing the terms"), [&] {
        // Terms that are not available yet become an empty list. The current ids go along because
        // the reset in setTerms() clears the row flags.
        auto shown = scope_->derived().shownTerms();
        shown_.setTerms(shown ? std::move(*shown) : std::vector<WordRef>{}, selectedIds_);
    });
    // The signals stand outside the guarded block, so they are sent even when reading the terms
    // fails. The footer and the selection state are worked out from the rows, hence they are
    // announced together.
    emit termsChanged();
    emit selectionChanged();
    emit footerChanged();
    emit cardChanged();
}

// The light counterpart of refreshShown(), for changes of the selection alone: the rows stay and
// just their flags are compared.
void WordListViewModel::refreshSelectionMarks() {
    shown_.setSelected(selectedIds_);
    emit selectionChanged();
    emit footerChanged();
}

// Drops selected ids whose terms are no longer visible, so that bulk actions and counts do not
// refer to them. With 3, 9, 4 selected and 4, 3 visible, 3, 4 remain. While picking nothing is
// dropped, because a pick may be hidden for the moment.
void WordListViewModel::pruneSelection() {
    if (!scope_ || selectedIds_.empty() || picking_) return;
    const auto visible = scope_->derived().visibleTerms();
    // Unknown is not the same as empty: pruning against terms that are still loading would wipe
    // the whole selection.
    if (!visible) return;
    auto pruned = pruneSelectedWordIds(selectedIds_, *visible);
    if (pruned == selectedIds_) return;
    selectedIds_ = std::move(pruned);
    refreshSelectionMarks();
}

void WordListViewModel::resetSelection() {
    // Picking outlives a switch of list or tab, so terms can be gathered from several of them.
    // With nothing to reset the function stops before sending signals.
    if (picking_ || (!selectionMode_ && selectedIds_.empty())) return;
    selectionMode_ = false;
    selectedIds_.clear();
    refreshSelectionMarks();
}

void WordListViewModel::setStatusTab(const QString& tab) {
    if (!scope_) return;
    // A name that is no tab is ignored. The view model's own state is not touched here: the
    // context's stateChanged handler ends the selection and signals the view.
    if (const auto t = WordListStatusTabs::fromName(tab)) scope_->context().setStatusTab(*t);
}

void WordListViewModel::toggleFilter(const QString& name) {
    if (!scope_) return;
    if (const auto f = WordListFilters::fromName(name)) scope_->context().toggleFilter(*f);
}

void WordListViewModel::clearFilters() {
    if (scope_) scope_->context().clearFilters();
}

void WordListViewModel::toggleSelectionMode() {
    // While picking, selection mode has to stay on, since toggleTerm() and the two bulk selections
    // do nothing without it.
    if (picking_) return;
    selectionMode_ = !selectionMode_;
    // Leaving the mode forgets the ids, so entering it again starts from nothing.
    if (!selectionMode_) selectedIds_.clear();
    refreshSelectionMarks();
}

void WordListViewModel::toggleTerm(double id) {
    if (!selectionMode_) return;
    const auto termId = std::int64_t(id);
    // A linear search in a vector, not a set, because the order of the taps is kept.
    const auto it = std::find(selectedIds_.begin(), selectedIds_.end(), termId);
    if (it != selectedIds_.end())
        selectedIds_.erase(it);
    else
        selectedIds_.push_back(termId);
    refreshSelectionMarks();
    if (picking_)
        guarded(log_, QStringLiteral("Clicking"), [] {
            auto clicking = appHapticsPod().selectionClick();
            Q_UNUSED(clicking);
        });
}

void WordListViewModel::selectAll() {
    if (!selectionMode_) return;
    // Seeded with the ids selected already, so none is added twice and hidden ones stay. With 7
    // selected and 3, 7, 9 shown, the result is 7, 3, 9.
    std::unordered_set<std::int64_t> ids(selectedIds_.begin(), selectedIds_.end());
    for (const auto& t : shown_.terms())
        if (ids.insert(t->id).second) selectedIds_.push_back(t->id);
    refreshSelectionMarks();
}

void WordListViewModel::deselectAll() {
    if (!selectionMode_) return;
    if (picking_) {
        // The deck-word picker keeps the terms that search or filters hide.
        std::unordered_set<std::int64_t> shown;
        for (const auto& t : shown_.terms()) shown.insert(t->id);
        // With 7, 3, 20 picked and 3, 7 shown, 20 stays. Outside picking the branch below clears
        // hidden ids as well. Selection mode stays on in both cases.
        std::erase_if(selectedIds_, [&](std::int64_t id) { return shown.contains(id); });
    } else {
        selectedIds_.clear();
    }
    refreshSelectionMarks();
}

// Built from selectedTerms(), so the ids come in list order and those that do not resolve to a
// visible term are left out.
QVariantList WordListViewModel::selectedTermIds() const {
    QVariantList out;
    for (const auto& t : selectedTerms()) out << double(t->id);
    return out;
}

void WordListViewModel::toast(bool success, const QString& text) const {
    guarded(log_, QStringLiteral("Showing a toast"), [&] {
        if (success)
            toastServicePod().showSuccessToast(text);
        else
            toastServicePod().showErrorToast(text);
    });
}

QString WordListViewModel::pluralText(const QString& key, int count) const {
    // The count goes in twice: as the number that chooses the plural form and as the text put into
    // the sentence. If translating fails, the key itself is shown.
    return guarded(log_, QStringLiteral("Translating ") + key,
                   [&] { return i18nServicePod().translatePlural(key, count, {QString::number(count)}); }, key);
}

void WordListViewModel::practise() {
    // starting_ blocks a second tap while a lesson is being prepared; runPractise() clears it at
    // its end.
    if (starting_ || !scope_) return;
    starting_ = true;
    emit footerChanged();
    runPractise();
}

// Prepares the cards and opens the lesson if that worked. Everything needed from scope_ is read
// before the wait, since the view model may be destroyed or moved to another scope during it. With
// no ready terms, prepared stays false and only the flag is reset.
QCoro::Task<void> WordListViewModel::runPractise() {
    QPointer<WordListViewModel> self(this);
    bool prepared = false;
    try {
        const auto ready = scope_->derived().readyToLearnTerms();
        auto pool = scope_->derived().searchedTerms();
        if (ready) {
            auto preparing = lessonEnginePod().prepareLearningCards(ready->terms, pool ? *pool : std::vector<WordRef>{});
            prepared = co_await std::move(preparing);
        }
    } catch (const std::exception& e) {
        if (self) self->log_.error(QStringLiteral("Preparing the lesson failed"), LogError(e));
    }
    // From here on members are reached through self, because the view may have been closed during
    // the wait.
    if (!self) co_return;
    if (prepared)
        guarded(self->log_, QStringLiteral("Opening the lesson"),
                [] { appNavigationPod().pushNamed(QStringLiteral("flashcardsLearning")); });
    // Reset after success and failure alike; otherwise one failed start would block the button for
    // good.
    self->starting_ = false;
    emit self->footerChanged();
}

void WordListViewModel::bringAllBack() {
    if (!scope_) return;
    // Acts on the rows shown, not on the whole learned tab: with a search or filter set, the
    // hidden terms stay learned.
    auto task = bringLearnedWordsBack(shown_.terms());
    Q_UNUSED(task);
}

void WordListViewModel::markSelectedAsLearned() { runMark(true, selectedTerms()); }
void WordListViewModel::markSelectedAsNeededToLearn() { runMark(false, selectedTerms()); }

// The terms come by value, so they live in the coroutine's frame and a later change of the
// selection does not affect the run. Unlike deletion, marking leaves the selected ids in place.
QCoro::Task<void> WordListViewModel::runMark(bool learned, std::vector<WordRef> terms) {
    if (terms.empty()) co_return;
    QPointer<WordListViewModel> self(this);
    // Counted now, because the vector is moved into the service call below and the toast needs the
    // number afterwards.
    const int count = int(terms.size());
    bool ok = true;
    try {
        auto marking = learned ? wordsServicePod().markWordsAsLearned(std::move(terms))
                               : wordsServicePod().markWordsAsRevisionNeeded(std::move(terms));
        co_await std::move(marking);
    } catch (const std::exception& e) {
        ok = false;
        if (self) self->log_.error(QStringLiteral("Marking the selected terms failed"), LogError(e));
    }
    // If the view is gone, the outcome is not shown; a success or failure of the service call
    // itself is not affected.
    if (!self) co_return;
    if (ok)
        self->toast(true, self->pluralText(learned ? QStringLiteral("word_list_page.selection.mark_as_learned_toast")
                                                   : QStringLiteral("word_list_page.selection.mark_as_needed_to_learn_toast"),
                                           count));
    else
        self->toast(false, guarded(self->log_, QStringLiteral("Translating the error"),
                                   [] { return uiTranslatorPod().translate(QStringLiteral("common.errors.unknown")); },
                                   QStringLiteral("common.errors.unknown")));
}

void WordListViewModel::deleteSelected() { runDelete(selectedTerms()); }

QCoro::Task<void> WordListViewModel::runDelete(std::vector<WordRef> terms) {
    if (terms.empty()) co_return;
    QPointer<WordListViewModel> self(this);
    try {
        auto deleting = wordsServicePod().deleteTerms(std::move(terms));  // toasts its own failure
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        if (self) self->log_.error(QStringLiteral("Deleting the selected terms failed"), LogError(e));
    }
    if (!self) co_return;
    // The ids are dropped but selection mode stays on, so the user can go on selecting.
    self->selectedIds_.clear();
    self->refreshSelectionMarks();
}

void WordListViewModel::confirmDeleteSelected() {
    const int count = selectedCount();
    if (count == 0) return;
    // The dialog can stay open longer than the view, so its callback holds a QPointer and does
    // nothing once the view is gone.
    QPointer<WordListViewModel> self(this);
    guarded(log_, QStringLiteral("Confirming the deletion"), [&] {
        // The prompt shows the count from the moment of opening, whereas the terms are resolved
        // when the user confirms, in deleteSelected().
        auto opening = ConfirmationModal::openModal(
            QStringLiteral("common.actions.delete"), [self] { if (self) self->deleteSelected(); },
            ModalRouteName::confirmWordListSelectionDeletion,
            {.prompt = QStringLiteral("common.actions.delete"),
             .promptDescription = pluralText(QStringLiteral("word_list_page.selection.delete_confirm"), count),
             .cancelLabel = QStringLiteral("wordList.termTile.cancelButton")});
        Q_UNUSED(opening);
    });
}

void WordListViewModel::confirmBringAllBack() {
    // The count covers the rows shown, the same set bringAllBack() acts on, though that reads the
    // rows again at confirmation.
    const int count = shownCount();
    if (count == 0) return;
    QPointer<WordListViewModel> self(this);
    guarded(log_, QStringLiteral("Confirming bringing all back"), [&] {
        auto opening = ConfirmationModal::openModal(
            QStringLiteral("word_list_page.learned.bring_back"), [self] { if (self) self->bringAllBack(); },
            ModalRouteName::confirmBringBackLearnedWords,
            {.prompt = QStringLiteral("word_list_page.learned.bring_back"),
             .promptDescription = pluralText(QStringLiteral("word_list_page.learned.bring_all_confirm"), count),
             .cancelLabel = QStringLiteral("wordList.termTile.cancelButton")});
        Q_UNUSED(opening);
    });
}

void WordListViewModel::termCreated(double termId) {
    if (!scope_) return;
    const auto listId = scope_->context().state().currentWordListId;
    // Without a list id the view shows all words, and there is no list to add the term to.
    if (listId) addCreatedTermToList(*listId, std::int64_t(termId));
}

void WordListViewModel::openCreateTerm() {
    // The list is fixed at the tap and captured by value. The callback does not use the view
    // model, so the term reaches that list even if the user has switched lists or closed the view
    // before saving.
    const auto listId = scope_ ? scope_->context().state().currentWordListId : std::nullopt;
    guarded(log_, QStringLiteral("Opening the add-term screen"), [&] {
        TermSavedCallback saved{[listId](const WordRef& term) {
            if (listId && term) addCreatedTermToList(*listId, term->id);
        }};
        appNavigationPod().pushNamed(QStringLiteral("termAddition"), {}, QVariant::fromValue(saved));
    });
}

// Looks the id up among the rows shown; an id whose row has gone in the meantime does nothing.
void WordListViewModel::bringBack(double termId) {
    for (const auto& t : shown_.terms())
        if (t->id == std::int64_t(termId)) {
            auto task = bringLearnedWordsBack({t});
            Q_UNUSED(task);
            return;
        }
}

void WordListViewModel::openTermActions(double termId) {
    for (const auto& t : shown_.terms())
        if (t->id == std::int64_t(termId)) {
            guarded(log_, QStringLiteral("Opening the term actions"), [&] {
                auto revealing = featureRevealServicePod().revealFeature(FeatureRevealCode::manageWords);
                Q_UNUSED(revealing);
                // The coroutine takes the term by value. It needs its own share, because the loop
                // variable refers into the rows, which a refresh can replace while the menu is
                // open.
                auto opening = runTermActions(t);
                Q_UNUSED(opening);
            });
            return;
        }
}

// Turns the view into a picker that starts from a given selection. The ids are taken as they are,
// without a check against the terms, and picking_ then shields them from pruning and from resets
// and hides the footer.
void WordListViewModel::startPicking(std::vector<std::int64_t> selected) {
    picking_ = true;
    selectionMode_ = true;
    selectedIds_ = std::move(selected);
    refreshSelectionMarks();
}

QCoro::Task<void> WordListViewModel::runTermActions(WordRef term) {
    QPointer<WordListViewModel> self(this);
    // Set before the first wait, so the view knows about the open menu at once; the flag is
    // cleared below whether the menu ended normally or with an exception.
    setTermActionsOpen(true);
    try {
        std::optional<TermActionsExtra> extra;
        if (const auto action = WordListExtraActions::of(extraActions_.get())) {
            // The last field, the function to run, starts empty and is filled just when the action
            // has one.
            extra = TermActionsExtra{action->label, action->iconPath, action->replacesDefaultActions, {}};
            // The function and the term are copied into the callback, so it keeps working if the
            // host hands over another carrier while the menu is open. This has to come before the
            // term is moved into open().
            if (action->onApply)
                extra->run = [apply = action->onApply, term] { return apply(std::vector<WordRef>{term}); };
        }
        auto opening = termActionsMenuPod().open(std::move(term), std::move(extra));
        co_await std::move(opening);
    } catch (const std::exception& e) {
        if (self) self->log_.error(QStringLiteral("The term actions failed"), LogError(e));
    }
    if (self) self->setTermActionsOpen(false);
}

void WordListViewModel::setTermActionsOpen(bool open) {
    // Signals real changes only, so setting the same value twice does not wake the bindings.
    if (termActionsOpen_ == open) return;
    termActionsOpen_ = open;
    emit termActionsOpenChanged();
}

bool WordListViewModel::hasExtraAction() const { return extraActions_ && extraActions_->action().has_value(); }

QString WordListViewModel::extraActionLabel() const {
    if (!hasExtraAction()) return {};
    const auto& action = *extraActions_->action();
    return guarded(
        log_, QStringLiteral("Labelling the extra action"),
        [&] { return action.selectionLabel ? action.selectionLabel(selectedCount()) : action.label; }, action.label);
}

QString WordListViewModel::extraActionIcon() const {
    return hasExtraAction() ? extraActions_->action()->iconPath : QString();
}

bool WordListViewModel::showStandardActions() const {
    // The standard actions give way only to an extra action that asks to replace them; without an
    // extra action they are shown.
    return !hasExtraAction() || !extraActions_->action()->replacesDefaultActions;
}

void WordListViewModel::runExtraAction() {
    auto task = applyExtraAction();
    Q_UNUSED(task);
}

QCoro::Task<void> WordListViewModel::applyExtraAction() {
    if (!hasExtraAction() || !extraActions_->action()->onApply) co_return;
    auto terms = selectedTerms();
    // A host's function is not called with an empty list, which can happen with ids selected while
    // the visible terms are not available.
    if (terms.empty()) co_return;
    // The action's own copy lives in this frame: a coroutine lambda's captures live in it.
    const auto apply = extraActions_->action()->onApply;
    QPointer<WordListViewModel> self(this);
    try {
        auto applying = apply(std::move(terms));
        co_await std::move(applying);
    } catch (const std::exception& e) {
        if (self) self->log_.error(QStringLiteral("The extra action failed"), LogError(e));
    }
    if (!self) co_return;
    // As after a deletion, the ids go and selection mode stays on; runMark() is the bulk action
    // that keeps them.
    self->selectedIds_.clear();
    self->refreshSelectionMarks();
}

void WordListViewModel::revealGroupsSelection() {
    guarded(log_, QStringLiteral("Revealing the list selector"), [] {
        auto revealing = featureRevealServicePod().revealFeature(FeatureRevealCode::groupsSelection);
        Q_UNUSED(revealing);
    });
}

// Collects the switches of a card from two sources: listSwitches() gives those of the term's own
// parts, and the memory bar and learning statistics are asked for one by one. If the settings
// cannot be read, default ones are used.
QVariantMap WordListViewModel::card() const {
    const WordListPreferences p = guarded(log_, QStringLiteral("Reading the card settings"),
                                          [] { return userPreferencesPod().state().wordListPreferences; },
                                          WordListPreferences{});
    auto shows = [&](WordCardDetail d) { return WordListPreferencesX::shows(p, d); };
    const TermTileSwitches s = WordCards::listSwitches(p);
    return {{QStringLiteral("showTerm"), s.showTerm},
            {QStringLiteral("showTranslation"), s.showTranslation},
            {QStringLiteral("showPartOfSpeech"), s.showPartOfSpeech},
            {QStringLiteral("showTranscription"), s.showTranscription},
            {QStringLiteral("showSoundsLike"), s.showSoundsLike},
            {QStringLiteral("showPicture"), s.showPicture},
            {QStringLiteral("showDefinition"), s.showDefinition},
            {QStringLiteral("showExample"), s.showExample},
            {QStringLiteral("showMemoryBar"), shows(WordCardDetail::memoryBar)},
            {QStringLiteral("showLearningStats"), shows(WordCardDetail::learningStats)}};
}

// True when the view is concerned with answers, for any of three reasons: the learned tab, a
// filter on answers or on times practised, or a sort order by answers. The sort order is read
// last, as it needs a service and matters only if the first two say no.
bool WordListViewModel::aboutAnswers() const {
    if (!scope_) return false;
    const auto& s = scope_->context().state();
    if (s.statusTab == WordListStatusTab::learned) return true;
    for (auto f : s.filters) {
        const auto section = WordListFilters::section(f);
        if (section == WordListFilterSection::answers || section == WordListFilterSection::timesPractised) return true;
    }
    return guarded(log_, QStringLiteral("Reading the sort order"),
                   [] { return WordIsarSortBys::isByAnswers(wordsServicePod().sortBy()); }, false);
}

// Follows the sort order alone, so it can be "none" while aboutAnswers() is true, for example on
// the learned tab when the sort order cannot be read.
QString WordListViewModel::answersFocus() const {
    const auto focus = guarded(log_, QStringLiteral("Reading the sort order"),
                               [] { return WordListAnswerStatsFocuses::of(wordsServicePod().sortBy()); },
                               WordListAnswerStatsFocus::none);
    switch (focus) {
        case WordListAnswerStatsFocus::mistakes: return QStringLiteral("mistakes");
        case WordListAnswerStatsFocus::successRate: return QStringLiteral("successRate");
        default: return QStringLiteral("none");
    }
}

}  // namespace tavirol
