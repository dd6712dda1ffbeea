/*
 * Runs the sheet that shows a collection's words and adds selected ones to the user's deck. The
 * view model loads page 1 and then the following pages one after another, while the words model
 * exposes its words as rows and is told of each change. Selection is a set of row indexes, so it
 * is cleared when the words are replaced and pruned when the deck changes. Waiting steps compare a
 * shared alive flag, and page loads also a generation number, before touching the model again.
 * Card details come from watched batch requests merged into one map.
 */
#include "features/explore/explore_collection_modal.h"

#include "core/navigation/app_navigation.h"
#include "features/explore/explore_sense_details.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/profile_service.h"
#include "shared/services/text_to_speech/text_to_speech.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/word_lists_service.h"

#include <QTimer>
#include <map>

namespace tavirol {

namespace {
class ServicesExploreCollectionDeck final : public ExploreCollectionDeck {
public:
    bool isTermAlreadyInDeck(std::int64_t senseId, const QString& text, const QString& translation) override {
        // A sense id of 0 or less is passed on as no id, which leaves the trimmed text and
        // translation to identify the word.
        return wordsServicePod().isTermAlreadyInDeck(senseId > 0 ? std::optional(senseId) : std::nullopt,
                                                     text.trimmed(), translation.trimmed());
    }
    QCoro::Task<std::vector<WordRef>> save(std::vector<TermSaveItem> items) override {
        auto saving = wordsServicePod().saveWordsWithInformation(WordIsarSource::collection, std::move(items));
        co_return co_await saving;
    }
    QCoro::Task<void> fileUnder(std::vector<WordIsar> terms, QString listName, QString collectionId) override {
        auto filing = wordListsServicePod().addTermsToWordListByName(std::move(terms), std::move(listName),
                                                                      WordListSource::collection, std::move(collectionId));
        co_await filing;
    }
    void playWordAdded() override { textToSpeechPod().playWordAddedSound(); }
};

QString exploreCollectionNorm(const QString& s) { return s.trimmed().toLower(); }
}  // namespace

const Pod<ExploreCollectionDeck> exploreCollectionDeckPod(
    []() -> std::shared_ptr<ExploreCollectionDeck> { return std::make_shared<ServicesExploreCollectionDeck>(); });

// Two positive sense ids decide alone, whatever the texts say. If either is missing, text and
// translation are compared without outer spaces or case: "Hund " / "dog" with id 12 equals "hund"
// / "Dog" with id 0.
bool isSameCollectionWordIdentity(const ExploreCollectionWordViewData& a, const ExploreCollectionWordViewData& b) {
    if (a.senseId > 0 && b.senseId > 0) return a.senseId == b.senseId;
    return exploreCollectionNorm(a.text) == exploreCollectionNorm(b.text) &&
           exploreCollectionNorm(a.translation) == exploreCollectionNorm(b.translation);
}

void ExploreCollectionModal::openModal(const DictionaryCollection& collection) {
    static const DevLogger log(QStringLiteral("explore-collection"));
    // The event is sent on its own, so the sheet opens without waiting for it and a failure ends
    // in a log line. The id is a parameter because the coroutine may outlive the caller's
    // collection.
    [](QString id) -> QCoro::Task<void> {
        try {
            auto logging = analyticsServicePod().logSelectContent(QStringLiteral("explore_collection"), id);
            co_await logging;
        } catch (const std::exception& e) {
            log.warning(QStringLiteral("The collection's analytics event failed"), LogError(e));
        }
    }(collection.id);
    // The model has no parent; the coroutine at the end of this method owns it in effect and must
    // reach deleteLater.
    auto* model = new ExploreCollectionViewModel(collection, currentLanguagePairProvider().value());
    FlexibleSheetOptions options;
    options.initHeight = 0.9;
    options.minHeight = 0.9;
    options.maxHeight = 0.9;
    options.anchors = {0.0, 0.9};
    options.bottomSheetColor = QColor(Qt::transparent);
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/explore/ExploreCollectionModal.qml")),
                      {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model))}}};
    auto opening =
        appNavigationPod().openFlexibleBottomSheet(std::move(screen), ModalRouteName::exploreScreenCollection, options);
    // Everything loaded lives with the sheet.
    [](QCoro::Task<QVariant> sheet, ExploreCollectionViewModel* owned) -> QCoro::Task<void> {
        co_await std::move(sheet);
        // Deleted through the event loop rather than on the spot, so that calls still in progress
        // on the model can return first.
        owned->deleteLater();
    }(std::move(opening), model);
}

// ---- words model ----

ExploreCollectionWordsModel::ExploreCollectionWordsModel(ExploreCollectionViewModel* owner) : owner_(owner) {}

int ExploreCollectionWordsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : owner_->wordCount();
}

QVariant ExploreCollectionWordsModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // The row is checked against the owner's current word count, because the words live there and
    // not in this model.
    if (!index.isValid() || row < 0 || row >= owner_->wordCount()) return {};
    const ExploreCollectionWordViewData& w = owner_->words()[static_cast<std::size_t>(row)];
    switch (role) {
    case TextRole: return w.text;
    case TranslationRole: return w.translation;
    case PrefixRole: return w.prefix;
    case PickableRole: return owner_->canCheckDeck(row);
    case PresentRole: return owner_->isAlreadyInDeck(row);
    case SelectedRole: return owner_->isSelected(row);
    case DefinitionRole: return owner_->cardContent(row).definition;
    case ExampleRole: return owner_->cardContent(row).example;
    case ContentRole:
        // Card contents are filled by syncContents, so a row read before that has run has no
        // object yet and gets an empty value.
        return row < static_cast<int>(contents_.size())
                   ? QVariant::fromValue(static_cast<QObject*>(contents_[static_cast<std::size_t>(row)].get()))
                   : QVariant();
    case PickStateRole: return owner_->pickState(row);
    case AudioTextRole: return w.text.trimmed().isEmpty() ? QString() : w.text;
    default: return {};
    }
}

QHash<int, QByteArray> ExploreCollectionWordsModel::roleNames() const {
    return {{TextRole, "text"},         {TranslationRole, "translation"}, {PrefixRole, "prefix"},
            {PickableRole, "pickable"}, {PresentRole, "present"},         {SelectedRole, "selected"},
            {DefinitionRole, "definition"}, {ExampleRole, "example"},
            {ContentRole, "content"},   {PickStateRole, "pickState"},     {AudioTextRole, "audioText"}};
}

// Brings the list of card contents to one per word and refreshes them all. Existing objects are
// reused, so a view that holds a row's content sees it update in place.
void ExploreCollectionWordsModel::syncContents() {
    const auto count = static_cast<std::size_t>(std::max(0, owner_->wordCount()));
    // Rows that went away are deleted once the views let go of them.
    while (contents_.size() > count) {
        // release() gives up ownership first; otherwise pop_back would delete the object
        // immediately and deleteLater would act on it a second time.
        contents_.back().release()->deleteLater();
        contents_.pop_back();
    }
    while (contents_.size() < count) contents_.push_back(std::make_unique<WordCardContentModel>());
    for (std::size_t i = 0; i < count; ++i) contents_[i]->setContent(owner_->cardContent(static_cast<int>(i)));
}

void ExploreCollectionWordsModel::appended(int first, int last) {
    // The new contents must exist before the insertion is announced, since views may read
    // ContentRole as soon as endInsertRows is called.
    syncContents();
    beginInsertRows({}, first, last);
    endInsertRows();
}

void ExploreCollectionWordsModel::reset() {
    beginResetModel();
    syncContents();
    endResetModel();
}

void ExploreCollectionWordsModel::rowChanged(int row) {
    const QModelIndex i = index(row);
    // A selection change touches just these two roles, so the rest of the row is not read again.
    emit dataChanged(i, i, {SelectedRole, PickStateRole});
}

void ExploreCollectionWordsModel::allChanged() {
    syncContents();
    // With no words, index(0) would be invalid, so no signal is sent.
    if (owner_->wordCount() > 0) emit dataChanged(index(0), index(owner_->wordCount() - 1));
}

void ExploreCollectionWordsModel::detailsChanged() {
    // Updates the content objects as well as the two text roles, so delegates that bind to either
    // one see the new details.
    syncContents();
    if (owner_->wordCount() > 0)
        emit dataChanged(index(0), index(owner_->wordCount() - 1), {DefinitionRole, ExampleRole});
}

// ---- the sheet ----

ExploreCollectionViewModel::ExploreCollectionViewModel(DictionaryCollection collection, LanguagePair pair,
                                                       QObject* parent)
    : QObject(parent), collection_(std::move(collection)), pair_(std::move(pair)), model_(this) {
    // Each subscription is guarded separately, so a service that cannot be reached costs its own
    // updates and not the whole sheet. Using this as the context object ends the connections with
    // the view model.
    guarded(log_, QStringLiteral("Following the deck"), [this] {
        connect(wordsServicePod.get().get(), &WordsService::changed, this, [this] {
            // The selection is pruned before the rows are announced, so that no row is read as
            // selected when its word has just entered the deck.
            pruneSelectedIndexesAgainstDeck();
            model_.allChanged();
        });
    });
    guarded(log_, QStringLiteral("Following the course"), [this] {
        // The words come in the pair's languages: a pair of another text form loads page 1 anew.
        connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, [this] {
            LanguagePair next = currentLanguagePairProvider().value();
            // The provider may signal a change that leaves the pair's text the same; reloading
            // then would throw away the words and the selection for nothing.
            if (next.toString() == pair_.toString()) return;
            pair_ = std::move(next);
            startDetached(loadFirstPage(false));
        });
    });
    // Read before the first load, because the details to request and the card contents depend on
    // these choices.
    readPreferences();
    guarded(log_, QStringLiteral("Following the display choices"), [this] {
        connect(userPreferencesPod.get().get(), &UserPreferenceService::changed, this, [this] {
            const WordListPreferences before = preferences_;
            readPreferences();
            // The service signals changes to other preferences too; those stop here without any
            // repaint.
            if (preferences_ == before) return;
            // The requests are adjusted first, so a detail that has just been switched on is
            // already being fetched when the rows are read again.
            refreshDetails();
            model_.detailsChanged();
        });
    });
    startDetached(loadFirstPage(false));
}

// Coroutines hold their own copy of this shared flag, so after a wait they can learn that the view
// model is gone without touching it.
ExploreCollectionViewModel::~ExploreCollectionViewModel() { *alive_ = false; }

QString ExploreCollectionViewModel::title() const {
    const UiLocale& ui = i18nServicePod().currentLocale();
    return collection_.getLocaleTitle(LocaleCode::fromSubtags(ui.languageCode, ui.scriptCode, ui.countryCode));
}

QString ExploreCollectionViewModel::description() const {
    const UiLocale& ui = i18nServicePod().currentLocale();
    return collection_.getLocaleDescription(LocaleCode::fromSubtags(ui.languageCode, ui.scriptCode, ui.countryCode));
}

QString ExploreCollectionViewModel::submitStateText() const {
    switch (submitState_) {
    case SubmitState::loading: return QStringLiteral("loading");
    case SubmitState::success: return QStringLiteral("success");
    case SubmitState::idle: break;
    }
    return QStringLiteral("idle");
}

bool ExploreCollectionViewModel::canCheckDeck(int index) const {
    if (index < 0 || index >= wordCount()) return false;
    const auto& w = words_[static_cast<std::size_t>(index)];
    // A word needs both a text and a translation to be compared with the deck or picked; blanks
    // count as empty.
    return !w.text.trimmed().isEmpty() && !w.translation.trimmed().isEmpty();
}

bool ExploreCollectionViewModel::isAlreadyInDeck(int index) const {
    if (!canCheckDeck(index)) return false;
    const auto& w = words_[static_cast<std::size_t>(index)];
    // Words added through this sheet count as present by sense id, without waiting for the deck
    // lookup to find them.
    if (w.senseId > 0 && addedSenseIds_.contains(w.senseId)) return true;
    // If the lookup throws, the word counts as not in the deck, so it stays pickable.
    return guarded(log_, QStringLiteral("Looking for the word in the deck"),
                   [&] { return exploreCollectionDeckPod().isTermAlreadyInDeck(w.senseId, w.text, w.translation); },
                   false);
}

// Runs a task nobody waits for and logs its failure. Task and logger are parameters, so they live
// in the coroutine's frame; a logger reached through the view model could be gone by then.
void ExploreCollectionViewModel::startDetached(QCoro::Task<void> task) {
    [](QCoro::Task<void> t, DevLogger log) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            log.error(QStringLiteral("The collection sheet's step failed"), LogError(e));
        }
    }(std::move(task), log_);
}

QCoro::Task<void> ExploreCollectionViewModel::loadFirstPage(bool force) {
    const auto alive = alive_;
    // Raising the number makes loads already under way stale. If load 1 is still waiting when the
    // language pair changes, load 2 starts, and the answer to load 1 is dropped by the comparison
    // after its wait.
    const int generation = ++generation_;
    isLoading_ = true;
    loadError_.reset();
    loadMoreError_.reset();
    isLoadingMore_ = false;
    page_ = 0;
    hasMore_ = false;
    // Selected values are positions in words_, so they mean nothing once the words are cleared.
    selected_.clear();
    words_.clear();
    model_.reset();
    // While isLoading_ is true no details are wanted, so this call ends the watches of the
    // previous words and empties the merged details.
    refreshDetails();
    emit changed();
    const std::int64_t pageSize = remoteConfigPod().getCollectionPageSize();
    try {
        auto fetching = dictionaryWordsSourcePod().fetchCollectionWordsPage(collection_.id, pageSize, pair_, 1, force);
        CollectionWordsPageResult result = co_await fetching;
        if (!*alive || generation != generation_) co_return;
        page_ = result.page;
        hasMore_ = result.hasNext;
        resetWords(std::move(result.items));
    } catch (const std::exception& e) {
        if (!*alive || generation != generation_) co_return;
        // hasMore_ was set to false above and stays so, which means a failed first page is not
        // followed by attempts at page 2.
        log_.warning(QStringLiteral("The collection's first page failed"), LogError(e));
        loadError_ = QString::fromUtf8(e.what());
    }
    // Must be cleared before the next steps: refreshDetails requests nothing and loadNextPage
    // returns at once while it is true.
    isLoading_ = false;
    refreshDetails();
    emit changed();
    // The remaining pages follow without any action by the user.
    if (hasMore_) {
        auto next = loadNextPage(false);
        co_await next;
    }
}

QCoro::Task<void> ExploreCollectionViewModel::loadNextPage(bool force) {
    // After a failed following page, only a forced call gets through; an ordinary one would repeat
    // the failing request. A failed first page blocks both.
    if (isLoading_ || isLoadingMore_ || !hasMore_ || loadError_ || (!force && loadMoreError_)) co_return;
    const auto alive = alive_;
    // The number is read but not raised: this load belongs to the first page it continues, and a
    // new first page makes it stale.
    const int generation = generation_;
    isLoadingMore_ = true;
    loadMoreError_.reset();
    emit changed();
    const std::int64_t pageSize = remoteConfigPod().getCollectionPageSize();
    std::int64_t n = page_ + 1;
    // One call runs through all remaining pages. appendPage moves page_ and hasMore_, which supply
    // the next number and the end of the loop.
    while (hasMore_) {
        try {
            auto fetching = dictionaryWordsSourcePod().fetchCollectionWordsPage(collection_.id, pageSize, pair_, n, force);
            CollectionWordsPageResult result = co_await fetching;
            if (!*alive || generation != generation_) co_return;
            appendPage(std::move(result), n);
            n = page_ + 1;
        } catch (const std::exception& e) {
            if (!*alive || generation != generation_) co_return;
            log_.warning(QStringLiteral("A following page of the collection failed"), LogError(e));
            // page_ and hasMore_ keep their values, so a forced retry resumes at the failed page:
            // with pages 1 to 3 loaded and 4 failed, it asks for 4.
            loadMoreError_ = QString::fromUtf8(e.what());
            break;
        }
    }
    isLoadingMore_ = false;
    // Run again after the loop because a failure sets loadMoreError_, which lets the last batch of
    // words be requested although more pages exist.
    refreshDetails();
    emit changed();
}

void ExploreCollectionViewModel::resetWords(std::vector<ExploreCollectionWordViewData> words) {
    words_ = std::move(words);
    selected_.clear();
    model_.reset();
    emit changed();
}

// New words go behind the old ones, so the indexes in selected_ keep pointing at the same words.
// An empty page adds no rows but still moves the page number.
void ExploreCollectionViewModel::appendPage(CollectionWordsPageResult result, std::int64_t requested) {
    if (!result.items.empty()) {
        const int first = wordCount();
        words_.insert(words_.end(), std::make_move_iterator(result.items.begin()),
                      std::make_move_iterator(result.items.end()));
        model_.appended(first, wordCount() - 1);
    }
    // Taking the larger number guarantees progress: if page 3 was requested and the answer says 0,
    // page_ becomes 3 and page 4 comes next.
    page_ = std::max(requested, result.page);
    hasMore_ = result.hasNext;
    pruneSelectedIndexesAgainstDeck();
    refreshDetails();
    emit changed();
}

void ExploreCollectionViewModel::readPreferences() {
    preferences_ = guarded(
        log_, QStringLiteral("Reading the display choices"),
        [] { return userPreferencesPod().state().wordListPreferences; }, WordListPreferences{});
}

QString ExploreCollectionViewModel::learningLocale() const { return LocaleX::fullLanguageCode(pair_.originLanguage); }

QString ExploreCollectionViewModel::pickState(int index) const {
    // Being in the deck is tested first, so a word that is both selected and present shows as
    // "have".
    if (isAlreadyInDeck(index)) return QStringLiteral("have");
    if (canCheckDeck(index)) return isSelected(index) ? QStringLiteral("picked") : QStringLiteral("pickable");
    return QStringLiteral("plain");
}

WordCardContent ExploreCollectionViewModel::cardContent(int index) const {
    if (index < 0 || index >= wordCount()) return {};
    const auto& w = words_[static_cast<std::size_t>(index)];
    const TermInformation* information = nullptr;
    // Without fetched details the pointer stays null and the card is built from the word, the
    // preferences and the pair.
    if (auto it = details_.find(w.senseId); it != details_.end()) information = &it->second;
    return exploreWordCardContent(w, preferences_, information, pair_);
}

std::vector<ExploreWordDetailsRequest> ExploreCollectionViewModel::watchedDetailRequests() const {
    std::vector<ExploreWordDetailsRequest> out;
    for (const auto& [request, watch] : detailWatches_) out.push_back(request);
    return out;
}

// Matches the watched detail requests to the current words and preferences. Unchanged requests
// keep their subscription, new ones are added and the rest are dropped. With nothing wanted the
// request list is empty, so all watches end.
void ExploreCollectionViewModel::refreshDetails() {
    using WordListPreferencesX::shows;
    const bool wanted = !isLoading_ && page_ >= 1 && !words_.empty() &&
                        (shows(preferences_, WordCardDetail::definition) || shows(preferences_, WordCardDetail::example));
    std::vector<ExploreWordDetailsRequest> requests;
    if (wanted) {
        // While pages are still on their way the last batch would change with each page.
        const bool pagesExpected = hasMore_ && !loadMoreError_;
        // While more pages are expected the second argument is false, which holds back the batch
        // that is still growing; it becomes true after the last page or a failed one.
        requests = exploreWordDetailsRequests(words_, !pagesExpected, pair_);
    }
    std::map<ExploreWordDetailsRequest, FamilySubscription> kept;
    std::vector<ExploreWordDetailsRequest> added;
    for (auto& request : requests) {
        if (auto it = detailWatches_.find(request); it != detailWatches_.end()) {
            // Moving the subscription over and erasing the old entry leaves in detailWatches_ just
            // the requests that are no longer wanted.
            kept.emplace(request, std::move(it->second));
            detailWatches_.erase(it);
            continue;
        }
        QPointer<ExploreCollectionViewModel> self(this);
        kept.emplace(request, exploreWordDetailsProvider.listen(request, [self] {
            // Answers may come while the sheet walks its watches: merge from the event loop.
            if (!self || self->mergeQueued_) return;
            // The flag folds several answers into one merge: if three batches answer before the
            // event loop runs, the first queues the merge and the other two return.
            self->mergeQueued_ = true;
            QMetaObject::invokeMethod(self.data(), [self] {
                if (!self) return;
                self->mergeQueued_ = false;
                self->mergeDetails();
            }, Qt::QueuedConnection);
        }));
        added.push_back(request);
    }
    // Watches no longer wanted end here (their loads are dropped with them).
    const bool dropped = !detailWatches_.empty();
    detailWatches_ = std::move(kept);
    // The new requests are read after the listeners and the new map are in place, so an answer
    // that comes during this read is noticed.
    for (const auto& request : added) (void)exploreWordDetailsProvider(request);
    // A page that changed no batch leaves the merged details as they are.
    if (dropped || !added.empty()) mergeDetails();
}

// Rebuilds the sense map from scratch, so details of dropped requests disappear. Batches without a
// value or with an error are skipped, and their words show no fetched details.
void ExploreCollectionViewModel::mergeDetails() {
    std::map<std::int64_t, TermInformation> merged;
    for (const auto& [request, watch] : detailWatches_) {
        const auto state = exploreWordDetailsProvider(request);
        if (!state.value || state.hasError()) continue;
        for (const auto& [sense, information] : *state.value) merged.insert_or_assign(sense, information);
    }
    // Equal results end here, so the rows are not repainted for nothing.
    if (merged == details_) return;
    details_ = std::move(merged);
    model_.detailsChanged();
}

// Every change of the selection passes through here, except the clearing that comes with replaced
// words. Only rows that differ are announced: going from {1, 2, 5} to {2, 5, 7} signals rows 1 and
// 7.
void ExploreCollectionViewModel::setSelected(std::set<int> next) {
    if (next == selected_) return;
    std::set<int> old = std::move(selected_);
    // The new set must be in place before rowChanged, because views read isSelected while the
    // signal is being handled.
    selected_ = std::move(next);
    for (int i : old)
        if (!selected_.contains(i)) model_.rowChanged(i);
    for (int i : selected_)
        if (!old.contains(i)) model_.rowChanged(i);
    emit changed();
}

void ExploreCollectionViewModel::tooManyWords() {
    guarded(log_, QStringLiteral("Showing the selection limit"), [] {
        toastServicePod().showInfoToast(
            i18nServicePod().translate(QStringLiteral("explore_pages.collection.feedback.tooMuchWords")));
    });
}

void ExploreCollectionViewModel::haptic() {
    guarded(log_, QStringLiteral("Clicking"), [this] { startDetached(appHapticsPod().selectionClick()); });
}

void ExploreCollectionViewModel::toggleWord(int index) {
    if (submitState_ == SubmitState::loading || !canCheckDeck(index)) return;
    std::set<int> next = selected_;
    // erase returns the number of removed elements, so 1 means the word was selected and this call
    // takes it out. Deselecting works even at the limit.
    if (next.erase(index)) {
        setSelected(std::move(next));
        haptic();
        return;
    }
    if (static_cast<int>(next.size()) >= kMaxSelected) {
        tooManyWords();
        return;
    }
    next.insert(index);
    setSelected(std::move(next));
    haptic();
    const int size = selectedCount();
    // The notice also appears as a reminder after an accepted pick, whenever the count reaches 15
    // or a later multiple of 5: at 15 and 20, but not at 16.
    if (size >= 15 && size % 5 == 0) tooManyWords();
}

void ExploreCollectionViewModel::selectAllUnselectedWords() {
    if (submitState_ == SubmitState::loading) return;
    // Words already selected use up part of the limit, so only the remaining places are filled,
    // from the top of the list down.
    int room = kMaxSelected - selectedCount();
    if (room <= 0) {
        tooManyWords();
        return;
    }
    std::set<int> next = selected_;
    for (int i = 0; i < wordCount() && room > 0; ++i) {
        // The deck lookup comes last because it is the costliest test. With room for 3, row 1
        // selected and rows 0 to 5 pickable, rows 0, 2 and 3 are taken.
        if (!canCheckDeck(i) || next.contains(i) || isAlreadyInDeck(i)) continue;
        next.insert(i);
        --room;
    }
    setSelected(std::move(next));
    haptic();
}

void ExploreCollectionViewModel::pruneSelectedIndexesAgainstDeck() {
    std::set<int> next;
    for (int i : selected_)
        if (i < wordCount() && canCheckDeck(i) && !isAlreadyInDeck(i)) next.insert(i);
    setSelected(std::move(next));
}

// Fetches the details of the selected words, saves them as terms, files those under the
// collection's list and then updates selection and rows. A failure before the save completes
// leaves the selection for another try.
QCoro::Task<void> ExploreCollectionViewModel::addToDeck() {
    if (submitState_ == SubmitState::loading) co_return;
    std::vector<ExploreCollectionWordViewData> toAdd;
    // The words are copied, because words_ can be replaced while the requests below are waiting.
    for (int i : selected_)
        if (i < wordCount()) toAdd.push_back(words_[static_cast<std::size_t>(i)]);
    if (toAdd.empty()) co_return;
    if (static_cast<int>(toAdd.size()) > kMaxSelected) {
        tooManyWords();
        co_return;
    }
    const auto alive = alive_;
    // Set before the first wait: this state makes a second submit return at once and blocks
    // toggling and selecting all.
    submitState_ = SubmitState::loading;
    emit changed();
    // Shared ending for failures: it logs, returns to idle and shows an error. It uses members, so
    // callers must check alive before calling it.
    const auto fail = [this](const char* what, const std::exception* e) {
        if (e) log_.error(QString::fromLatin1(what), LogError(*e));
        else log_.error(QString::fromLatin1(what));
        submitState_ = SubmitState::idle;
        guarded(log_, QStringLiteral("Showing the failure"), [] {
            toastServicePod().showErrorToast(i18nServicePod().translate(QStringLiteral("common.errors.unknown")));
        });
        emit changed();
    };
    std::vector<WordRef> saved;
    try {
        std::map<std::int64_t, ExploreCollectionWordViewData> bySense;
        std::vector<std::int64_t> ids;
        for (const auto& w : toAdd)
            if (bySense.emplace(w.senseId, w).second) ids.push_back(w.senseId);
        auto fetching = dictionaryWordsSourcePod().fetchSenseInformationBatch(pair_, ids, bySense);
        const std::map<std::int64_t, TermInformation> details = co_await fetching;
        if (!*alive) co_return;
        std::vector<TermSaveItem> items;
        for (const auto& w : toAdd) {
            auto it = details.find(w.senseId);
            // Words without fetched information cannot be saved and are left out; the others go
            // on.
            if (it == details.end()) continue;
            items.push_back(TermSaveItem{it->second, w.senseId, it->second.dictionaryResultId});
        }
        // When no word has information the submit returns to idle with the selection unchanged and
        // without a message.
        if (items.empty()) {
            submitState_ = SubmitState::idle;
            emit changed();
            co_return;
        }
        auto saving = exploreCollectionDeckPod().save(std::move(items));
        saved = co_await saving;
        if (!*alive) co_return;
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        fail("Adding the collection's words failed", &e);
        co_return;
    }
    if (saved.empty()) {
        // Nothing reached the deck (nobody signed in, or the save failed and was logged):
        // that is a failure, and the user keeps the selection to try again.
        fail("Adding the collection's words saved no term", nullptr);
        co_return;
    }
    std::vector<WordIsar> terms;
    for (const WordRef& t : saved)
        if (t) terms.push_back(*t);
    // fileTerms gets a copy, since the terms are needed below, and handles its own exceptions:
    // words that cannot be filed under the list are still counted as added.
    auto filing = fileTerms(terms);
    co_await filing;
    if (!*alive) co_return;
    QSet<std::int64_t> savedSenses;
    for (const WordIsar& t : terms)
        if (t.remoteSenseId) savedSenses.insert(*t.remoteSenseId);
    // Must happen before the rows are announced, so that they read as present even if the deck
    // lookup does not report them yet.
    addedSenseIds_.unite(savedSenses);
    guarded(log_, QStringLiteral("Celebrating the added words"), [&] {
        const int count = static_cast<int>(terms.size());
        toastServicePod().showSuccessToast(i18nServicePod().translatePlural(
            QStringLiteral("explore_pages.collection.feedback.successfullyAdded"), count, {QString::number(count)}));
        exploreCollectionDeckPod().playWordAdded();
    });
    std::set<int> next;
    // Rows whose sense was not saved stay selected: with senses 4, 5, 6 selected and 4, 6 saved,
    // the row of 5 remains. If no saved term carries a sense id, the whole selection is cleared.
    if (!savedSenses.isEmpty())
        for (int i : selected_)
            if (i < wordCount() && !savedSenses.contains(words_[static_cast<std::size_t>(i)].senseId)) next.insert(i);
    setSelected(std::move(next));
    model_.allChanged();
    submitState_ = SubmitState::success;
    emit changed();
    QTimer::singleShot(successHoldMs_, this, [this] {
        // A new submit can start during the hold, so the timer resets the state only if it still
        // shows success and does not cut off a running submit.
        if (submitState_ != SubmitState::success) return;
        submitState_ = SubmitState::idle;
        emit changed();
    });
}

QCoro::Task<void> ExploreCollectionViewModel::fileTerms(std::vector<WordIsar> terms) {
    try {
        auto filing = exploreCollectionDeckPod().fileUnder(std::move(terms), collection_.title, collection_.id);
        co_await filing;
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Filing the added words under the collection's list failed"), LogError(e));
        guarded(log_, QStringLiteral("Showing the failure"), [] {
            toastServicePod().showErrorToast(i18nServicePod().translate(QStringLiteral("common.errors.unknown")));
        });
    }
}

// Called when a word was added from its details sheet rather than through the selection. It marks
// the sense as present and files the term under the collection's list without waiting.
void ExploreCollectionViewModel::termAdded(int index, const WordIsar& term) {
    if (index < 0 || index >= wordCount()) return;
    if (term.remoteSenseId) addedSenseIds_.insert(*term.remoteSenseId);
    const ExploreCollectionWordViewData w = words_[static_cast<std::size_t>(index)];
    std::set<int> next;
    // Comparison by identity rather than by index also deselects other rows that hold the same
    // word, which must not be added again.
    for (int i : selected_)
        if (i < wordCount() && !isSameCollectionWordIdentity(words_[static_cast<std::size_t>(i)], w)) next.insert(i);
    setSelected(std::move(next));
    model_.allChanged();
    startDetached(fileTerms({term}));
}

void ExploreCollectionViewModel::openWord(int index) {
    if (index < 0 || index >= wordCount()) return;
    const ExploreCollectionWordViewData w = words_[static_cast<std::size_t>(index)];
    QPointer<ExploreCollectionViewModel> self(this);
    guarded(log_, QStringLiteral("Opening the word's details"), [&] {
        // The details sheet can report back after this one has closed, so the callback checks the
        // guarded pointer before using the view model.
        ExploreSenseDetailsSheet::openModal(w, pair_, w.senseId, [self, index](const WordIsar& term) {
            if (self) self->termAdded(index, term);
        });
    });
}

void ExploreCollectionViewModel::openVocabularyBuilder() {
    guarded(log_, QStringLiteral("Opening the vocabulary builder"), [this] {
        appNavigationPod().pushNamed(QStringLiteral("termPicker"), {{QStringLiteral("collection_id"), collection_.id}});
    });
}

}  // namespace tavirol
