/*
 * Feeds the word list's sheets: the getters turn context, service and preference state into
 * QVariant rows, and the invokable methods send the user's choices back. Rows are built afresh on
 * each read, so a choice usually goes to a service or the context, and a changed() signal makes
 * QML read again. The selector, create and filter models reach their context through
 * WordListSheetBase::scope(), which can be null. Calls into services mostly run in guarded() or a
 * try block, so a getter can fall back to a plain value. The coroutines hold a QPointer to their
 * model and test it after waiting, before they touch members again, because a sheet can close
 * meanwhile.
 */
#include "features/word_list/word_list_sheets.h"

#include "api/client_environment.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/app_haptics.h"
#include "shared/helpers/guarded.h"
#include "shared/services/user_preference_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_service.h"

#include <unordered_set>

namespace tavirol {

namespace {

// Falls back to the key itself when the translator throws, so a getter still delivers its rows,
// with a raw key in place of the text.
QString sheetText(const QString& key) {
    try {
        return uiTranslatorPod().translate(key);
    } catch (const std::exception&) {
        return key;
    }
}

// Does not wait for the haptic, and an exception from the call is dropped, so the choice that
// triggered it still goes through.
void sheetHaptic() {
    try {
        auto tapping = appHapticsPod().lightImpact();
        Q_UNUSED(tapping);
    } catch (const std::exception&) {
    }
}

// One direction of a sort criterion. The label is a translation key, and the value leaves
// sections() as a name that choose() turns back into the enum.
struct SortOption {
    const char* label;
    WordIsarSortBy value;
};
// The array has room for two directions and sections() reads both, so an entry with only one would
// still produce a second option, built from a null label.
struct SortCriterion {
    const char* label;
    const char* hint;
    SortOption options[2];
};
// A titled group of criteria. The title is a translation key as well.
struct SortSection {
    const char* title;
    std::vector<SortCriterion> criteria;
};

// The sheet shows sections, criteria and directions in the order written here. The first direction
// differs by criterion: mistakes start with the most and success rate with the lowest, so both put
// the weakest words on top. The learnedBestToWorst and learnedWorstToBest orders have no entry,
// which is why current() maps them.
const std::vector<SortSection>& sortSheetTable() {
    using S = WordIsarSortBy;
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const std::vector<SortSection> table{
        {"word_list_page.sortSheet.section.answers",
         {{"word_list_page.sortSheet.mistakes.label", "word_list_page.sortSheet.mistakes.hint",
           {{"word_list_page.sortSheet.direction.mostFirst", S::mistakesDesc},
            {"word_list_page.sortSheet.direction.fewestFirst", S::mistakesAsc}}},
          {"word_list_page.sortSheet.successRate.label", "word_list_page.sortSheet.successRate.hint",
           {{"word_list_page.sortSheet.direction.lowestFirst", S::successRateAsc},
            {"word_list_page.sortSheet.direction.highestFirst", S::successRateDesc}}},
          {"word_list_page.sortSheet.timesPractised.label", "word_list_page.sortSheet.timesPractised.hint",
           {{"word_list_page.sortSheet.direction.mostFirst", S::timesPractisedDesc},
            {"word_list_page.sortSheet.direction.leastFirst", S::timesPractisedAsc}}}}},
        {"word_list_page.sortSheet.section.dates",
         {{"word_list_page.sortSheet.dateAdded.label", "word_list_page.sortSheet.dateAdded.hint",
           {{"word_list_page.sortSheet.direction.newest", S::createDateDesc},
            {"word_list_page.sortSheet.direction.oldest", S::createDateAsc}}},
          {"word_list_page.sortSheet.lastPractised.label", "word_list_page.sortSheet.lastPractised.hint",
           {{"word_list_page.sortSheet.direction.recentFirst", S::lastPractisedDesc},
            {"word_list_page.sortSheet.direction.longAgoFirst", S::lastPractisedAsc}}},
          {"word_list_page.sortSheet.nextPractice.label", "word_list_page.sortSheet.nextPractice.hint",
           {{"word_list_page.sortSheet.direction.dueFirst", S::nextRepetitionDateAsc},
            {"word_list_page.sortSheet.direction.dueLast", S::nextRepetitionDateDesc}}}}},
        {"word_list_page.sortSheet.section.word",
         {{"word_list_page.sortSheet.alphabet.label", "word_list_page.sortSheet.alphabet.hint",
           {{"word_list_page.sortBy.alphabet.asc", S::alphabeticallyAtoZ},
            {"word_list_page.sortBy.alphabet.desc", S::alphabeticallyZtoA}}}}},
    };
    return table;
}

// The rows of the card settings sheet, in order.
struct SettingsRow {
    // Sent to QML and handed back to toggle(), which acts on the first row with a matching key, so
    // keys have to be unique.
    const char* key;
    const char* label;
    std::optional<WordCardDetail> detail;  // none: the translation row
    bool progressRow;                      // left out for terms still to add
};
// The translation row has no WordCardDetail because its switch is the separate showTranslations
// preference. toggle() recognises that row by the literal key "translation", so the two places
// have to agree.
const SettingsRow kWordListSettingsRows[] = {
    {"picture", "word_list_page.settings.card.picture", WordCardDetail::picture, false},
    {"word", "word_list_page.settings.card.word", WordCardDetail::word, false},
    {"partOfSpeech", "word_list_page.settings.card.part_of_speech", WordCardDetail::partOfSpeech, false},
    {"pronunciation", "word_list_page.settings.card.pronunciation", WordCardDetail::pronunciation, false},
    {"soundsLike", "sounds_like.label", WordCardDetail::soundsLike, false},
    {"translation", "word_list_page.settings.card.translation", std::nullopt, false},
    {"definition", "word_list_page.settings.card.definition", WordCardDetail::definition, false},
    {"example", "word_list_page.settings.card.example", WordCardDetail::example, false},
    {"memoryBar", "word_list_page.settings.card.memory_bar", WordCardDetail::memoryBar, true},
    {"learningStats", "word_list_page.settings.card.learning_stats", WordCardDetail::learningStats, true},
};

}  // namespace

// ---- base ----

void WordListSheetBase::setView(WordListViewModel* v) {
    // Setting the same view again must not connect a second time, or each change would be
    // announced twice.
    if (v == view_) return;
    // Cuts all connections from the old view to this sheet, so its later changes no longer cause
    // reads here. A view destroyed earlier reads as null through the QPointer, and Qt has already
    // removed its connections.
    if (view_) disconnect(view_, nullptr, this, nullptr);
    view_ = v;
    if (v) {
        connect(v, &WordListViewModel::stateChanged, this, &WordListSheetBase::changed);
        connect(v, &WordListViewModel::termsChanged, this, &WordListSheetBase::changed);
    }
    emit viewChanged();
    // The hook runs once view_ is replaced and before changed(), so a subclass can adjust to the
    // new scope before bindings on changed() read again.
    onScope();
    emit changed();
}

// The scope of the opening view wins. Without one, the application-wide scope is fetched on first
// need and kept. The result is null when that read fails, so callers test it, and the next call
// tries again because appWide_ is still empty.
WordListScope* WordListSheetBase::scope() const {
    if (view_ && view_->scope()) return view_->scope();
    if (!appWide_) {
        auto* self = const_cast<WordListSheetBase*>(this);
        // The const getters call this method, yet the first fallback has to store the scope and
        // connect to it, hence the cast.
        self->appWide_ = guarded(log_, QStringLiteral("Reading the word-list context"),
                                 [] { return wordListContextPod.get(); }, std::shared_ptr<WordListScope>());
        if (self->appWide_) {
            // These connections are made once, since appWide_ stays set afterwards. Until scope()
            // has run, a sheet without a view does not follow the application-wide context at all.
            self->stateConnection_ = connect(&self->appWide_->context(), &WordListContextStateNotifier::stateChanged, self,
                                             [self] { emit self->changed(); });
            connect(&self->appWide_->derived(), &WordListDerivedData::shownChanged, self, [self] { emit self->changed(); });
        }
    }
    // A borrowed pointer: appWide_ keeps the ownership, so callers use it on the spot and do not
    // store it.
    return appWide_.get();
}

// ---- the list selector ----

WordListSelectorModel::WordListSelectorModel(QObject* parent) : WordListSheetBase(parent) {
    // The deck decides both loading() and the count of the "all words" row, so a change to it has
    // to refresh the sheet.
    guarded(log_, QStringLiteral("Following the deck"), [&] {
        connect(wordsServicePod.get().get(), &WordsService::changed, this, [this] { emit changed(); });
    });
    // The constructor cannot wait, so the task is let go and listen() looks after its own lifetime
    // with a QPointer.
    auto listening = listen();
    Q_UNUSED(listening);
}

// Registers a callback that delivers each listing to setLists(), and turns a failure into the
// failed state.
QCoro::Task<void> WordListSelectorModel::listen() {
    QPointer<WordListSelectorModel> self(this);
    try {
        auto listening = wordListsServicePod().listenWordListsForUser(this, [self](std::vector<WordList> lists) {
            if (self) self->setLists(std::move(lists));
        });
        // Waited for so that an exception from the listening lands in the catch below.
        co_await listening;
    } catch (const std::exception& e) {
        // The log and the flag are members, so nothing may be touched once the model is gone.
        if (!self) co_return;
        self->log_.error(QStringLiteral("Listening to the word lists failed"), LogError(e));
        // loading() reports false from here on, which lets the sheet show the failure instead of
        // waiting for the deck.
        self->failed_ = true;
        emit self->changed();
    }
}

void WordListSelectorModel::setLists(std::vector<WordList> listing) {
    // Only the real lists are kept, because items() puts its own "all words" row on top.
    lists_ = realWordListsProvider(listing, true);
    emit changed();
}

bool WordListSelectorModel::loading() const {
    if (failed_) return false;
    // The fallback false is negated, so a deck that cannot be read counts as still loading.
    return !guarded(log_, QStringLiteral("Reading the deck"), [] { return wordsServicePod().isDeckLoaded(); }, false);
}

// Stays empty until the deck is loaded and a first listing has arrived. Then come "all words", the
// user's own lists and, under a heading, the decks. Two own lists and one deck give five rows:
// all, own, own, heading, deck.
QVariantList WordListSelectorModel::items() const {
    QVariantList out;
    if (loading() || !lists_) return out;
    auto* s = scope();
    // Without a scope there is no current list, so the "all words" row is the one marked as
    // selected.
    const auto current = s ? s->context().state().currentWordListId : std::nullopt;
    const auto deckCount = guarded(log_, QStringLiteral("Reading the deck"),
                                   [] { return double(wordsServicePod().currentDeck().size()); }, 0.0);
    // The id -1 is no list id: choose() takes a negative number as all words, and deleteList()
    // refuses it.
    out << QVariantMap{{"kind", "all"}, {"id", -1.0}, {"label", sheetText("wordList.selector.allWords")},
                       {"count", deckCount}, {"selected", !current.has_value()}, {"permanent", true}};
    const auto [decks, own] = splitDeckWordLists(*lists_);
    auto add = [&](const WordList& l) {
        // Ids and counts travel as doubles, the number type of QML's JavaScript, which is exact
        // for whole numbers up to 2^53. A list whose kind cannot be read is reported as permanent.
        out << QVariantMap{{"kind", "list"},
                           {"id", double(l.id)},
                           {"label", l.wordListName},
                           {"count", double(WordListX::wordsCount(l))},
                           {"selected", current == l.id},
                           {"permanent", guarded(log_, QStringLiteral("Reading the list kind"),
                                                 [&] { return WordList::isPermanentGroup(l); }, true)}};
    };
    for (const auto& l : own) add(l);
    // The heading appears only when a deck follows it. It carries just a kind and a label, so a
    // delegate has to check the kind before it reads id or count.
    if (!decks.empty()) {
        out << QVariantMap{{"kind", "heading"}, {"label", sheetText("explore.screen.publicDecksTab")}};
        for (const auto& l : decks) add(l);
    }
    return out;
}

void WordListSelectorModel::choose(double listId) {
    // Comes before the scope test, so the tap is felt even when there is nothing to switch.
    sheetHaptic();
    auto* s = scope();
    if (!s) return;
    if (listId < 0)
        s->context().setCurrentSpecialGroup();
    else
        s->context().setCurrentWordListId(std::int64_t(listId));
}

// The "all words" row has a negative id and cannot be deleted, so such ids stop here. The deletion
// is started and not waited for.
void WordListSelectorModel::deleteList(double listId, bool withWords) {
    auto* s = scope();
    if (!s || listId < 0) return;
    guarded(log_, QStringLiteral("Deleting the word list"), [&] {
        auto deleting = s->context().deleteWordListWithWords(std::int64_t(listId), withWords);
        Q_UNUSED(deleting);
    });
}

// ---- the create-list form ----

QString CreateWordListModel::error() const {
    // The message lives in the context state, not in this model. An empty string stands for both
    // no error and no scope.
    auto* s = scope();
    return s ? s->context().state().newWordListError.value_or(QString()) : QString();
}

void CreateWordListModel::create(const QString& name) {
    // Stops a second tap from saving the list twice. This works because submit() sets saving_
    // before it first waits. submit() has no such test itself, so direct callers have to look at
    // saving().
    if (saving_) return;
    auto task = submit(name);
    Q_UNUSED(task);
}

// Takes the name by value, because the coroutine can outlive the string that create() was given.
// The result tells a waiting caller whether the list was saved, and an exception counts as false.
QCoro::Task<bool> CreateWordListModel::submit(QString name) {
    QPointer<CreateWordListModel> self(this);
    scope();  // follows the error from here on
    saving_ = true;
    emit changed();
    bool ok = false;
    try {
        auto saving = wordListsServicePod().saveWordList(std::move(name));
        ok = co_await std::move(saving);
    } catch (const std::exception& e) {
        if (self) self->log_.error(QStringLiteral("Creating the word list failed"), LogError(e));
    }
    // When the form closed during the saving, there is no state left to update, but a waiting
    // caller still gets the result.
    if (!self) co_return ok;
    // saving_ is cleared and announced before created() goes out, so a handler of created() finds
    // the form idle.
    self->saving_ = false;
    emit self->changed();
    if (ok) emit self->created();
    co_return ok;
}

// ---- the sort sheet ----

WordListSortModel::WordListSortModel(QObject* parent) : QObject(parent) {
    // The sort order is kept in the words service, so its change signal is what moves the mark to
    // another option.
    guarded(log_, QStringLiteral("Following the sort order"), [&] {
        connect(wordsServicePod.get().get(), &WordsService::changed, this, [this] { emit changed(); });
    });
}

// Walks the table from section to criterion to direction and translates each key on the way. Each
// option's value is the order's name, the same string that current() returns and choose() accepts,
// so QML can compare them directly.
QVariantList WordListSortModel::sections() const {
    QVariantList out;
    for (const auto& section : sortSheetTable()) {
        QVariantList rows;
        for (const auto& c : section.criteria) {
            QVariantList options;
            for (const auto& o : c.options)
                options << QVariantMap{{"label", sheetText(QString::fromLatin1(o.label))},
                                       {"value", WordIsarSortBys::name(o.value)}};
            rows << QVariantMap{{"label", sheetText(QString::fromLatin1(c.label))},
                                {"hint", sheetText(QString::fromLatin1(c.hint))},
                                {"options", options}};
        }
        out << QVariantMap{{"title", sheetText(QString::fromLatin1(section.title))}, {"rows", rows}};
    }
    return out;
}

QString WordListSortModel::current() const {
    // If the order cannot be read, the sheet marks the newest-first option.
    auto sort = guarded(log_, QStringLiteral("Reading the sort order"), [] { return wordsServicePod().sortBy(); },
                        WordIsarSortBy::createDateDesc);
    // The two learned orders have no option on the sheet, so without this mapping nothing would be
    // marked. Only the returned name changes; the order held by the service stays as it is.
    if (sort == WordIsarSortBy::learnedBestToWorst) sort = WordIsarSortBy::successRateDesc;
    if (sort == WordIsarSortBy::learnedWorstToBest) sort = WordIsarSortBy::successRateAsc;
    return WordIsarSortBys::name(sort);
}

void WordListSortModel::choose(const QString& name) {
    const auto sort = WordIsarSortBys::fromName(name);
    // An unknown name is ignored before the haptic, so it has no effect at all.
    if (!sort) return;
    sheetHaptic();
    guarded(log_, QStringLiteral("Choosing the sort order"), [&] {
        // The service gets the order first, so the list is sorted without waiting for the
        // preference to be stored. If this call throws, nothing is stored either.
        wordsServicePod().setSortBy(*sort);
        auto storing = userPreferencesPod().setPreferredWordListSort(*sort);  // not waited for
        Q_UNUSED(storing);
    });
}

// ---- the filter sheet ----

QVariantList WordListFilterModel::sections() const {
    QVariantList out;
    auto* s = scope();
    for (auto section : WordListFilterSections::kAll) {
        QVariantList filters;
        for (auto f : WordListFilterSections::filters(section))
            filters << QVariantMap{{"name", WordListFilters::name(f)},
                                   {"label", sheetText(WordListFilters::labelKey(f))},
                                   {"selected", s && s->context().state().hasFilter(f)}};
        out << QVariantMap{{"title", sheetText(WordListFilterSections::labelKey(section))}, {"filters", filters}};
    }
    return out;
}

int WordListFilterModel::selectedCount() const {
    auto* s = scope();
    return s ? int(s->context().state().filters.size()) : 0;
}

// Has three outcomes: the plain title while no shown terms are available, a "no matches" text for
// an empty result, and otherwise a count in the right plural form.
QString WordListFilterModel::footerText() const {
    auto* s = scope();
    // An unset optional means the result is not known, which is different from a known but empty
    // one. A missing scope and a failed read both end up as unset.
    const auto shown = s ? guarded(log_, QStringLiteral("Counting the shown terms"),
                                   [&] { return s->derived().shownTerms(); }, std::optional<std::vector<WordRef>>())
                         : std::nullopt;
    if (!shown) return sheetText(QStringLiteral("word_list_page.filters.title"));
    if (shown->empty()) return sheetText(QStringLiteral("word_list_page.filters.no_matches"));
    const int n = int(shown->size());
    // If the plural text fails, the bare number is shown, such as "12" for twelve terms.
    return guarded(log_, QStringLiteral("Translating the footer"), [&] {
        return i18nServicePod().translatePlural(QStringLiteral("word_list_page.filters.show_words"), n, {QString::number(n)});
    }, QString::number(n));
}

void WordListFilterModel::toggle(const QString& name) {
    sheetHaptic();
    auto* s = scope();
    // A name that matches no filter, or a missing scope, leaves the selection as it is.
    if (const auto f = WordListFilters::fromName(name); f && s) s->context().toggleFilter(*f);
}

void WordListFilterModel::clearAll() {
    sheetHaptic();
    if (auto* s = scope()) s->context().clearFilters();
}

// ---- membership ----

WordListMembershipModel::WordListMembershipModel(QObject* parent) : QObject(parent) {
    QPointer<WordListMembershipModel> self(this);
    // The callback checks the QPointer, since a listing may arrive after the sheet is gone. rows()
    // stays empty until the first one comes.
    guarded(log_, QStringLiteral("Listening to the word lists"), [&] {
        wordListsServicePod().listenWordListsForUser(this, [self](std::vector<WordList> lists) {
            if (self) self->setLists(std::move(lists));
        });
    });
}

QVariantList WordListMembershipModel::termIds() const {
    QVariantList out;
    for (auto id : ids_) out << double(id);
    return out;
}

// Announces the change at once, because rows() needs only the ids and the lists. The terms
// themselves matter to toggleList() alone and may arrive later.
void WordListMembershipModel::setTermIds(const QVariantList& ids) {
    ids_.clear();
    for (const auto& v : ids) ids_.push_back(std::int64_t(v.toDouble()));
    // Has to follow the filling of ids_, since loadTerms() copies them when it starts.
    auto loading = loadTerms();
    Q_UNUSED(loading);
    emit changed();
}

void WordListMembershipModel::setSingleTerm(bool v) {
    // The flag decides which lists rows() offers and which service call toggleList() makes, so
    // only a real change is announced.
    if (v == singleTerm_) return;
    singleTerm_ = v;
    emit changed();
}

QCoro::Task<void> WordListMembershipModel::loadTerms() {
    QPointer<WordListMembershipModel> self(this);
    // A copy to compare with after the wait. If {1, 2} is being read and the selection becomes
    // {3}, the late answer for {1, 2} is dropped, because setTermIds() has started a read of its
    // own for {3}.
    const auto ids = ids_;
    try {
        auto reading = wordsServicePod().getTermsByIds(ids);
        auto terms = co_await std::move(reading);
        if (!self || ids != self->ids_) co_return;
        self->terms_ = std::move(terms);
        emit self->changed();
    } catch (const std::exception& e) {
        // terms_ keeps its earlier content after a failure, so toggleList() has to cope with terms
        // that never arrived.
        if (self) self->log_.error(QStringLiteral("Reading the selected terms failed"), LogError(e));
    }
}

void WordListMembershipModel::setLists(std::vector<WordList> listing) {
    // Unlike the selector, this keeps the listing as delivered, because rows() skips the first
    // entry by its position.
    lists_ = std::move(listing);
    emit changed();
}

QVariantList WordListMembershipModel::rows() const {
    QVariantList out;
    if (!lists_) return out;
    // A set keeps the test for each word cheap, as the loop below visits the words of each shown
    // list.
    const std::unordered_set<std::int64_t> selected(ids_.begin(), ids_.end());
    // One term: every list but the first entry, the synthetic "All words"; several: the
    // user's real lists.
    const std::vector<WordList> shown =
        singleTerm_ ? std::vector<WordList>(lists_->size() > 1 ? lists_->begin() + 1 : lists_->end(), lists_->end())
                    : realWordListsProvider(*lists_, true);
    // With one term, a listing that holds no more than its first entry leaves nothing to show, and
    // the result is empty.
    for (const auto& l : shown) {
        std::size_t found = 0;
        for (const auto& w : l.words)
            if (selected.contains(w.id)) ++found;
        // A list is checked only if it holds the whole selection: with three terms selected and
        // two of them found, it stays unchecked. The test for an empty selection is needed because
        // 0 == 0 would otherwise check each list. The count relies on distinct ids.
        const bool checked = !ids_.empty() && found == ids_.size();
        out << QVariantMap{{"id", double(l.id)},
                           {"name", l.wordListName},
                           {"count", double(WordListX::wordsCount(l))},
                           {"checked", checked}};
    }
    return out;
}

void WordListMembershipModel::toggle(double listId) {
    if (ids_.empty()) return;
    auto task = toggleList(std::int64_t(listId));
    Q_UNUSED(task);
}

// Makes sure the terms are loaded, then takes one of two ways: one term is put into or taken out
// of the list, or the whole selection is toggled in a single call. The first gives its haptic at
// once, the second only after success, with an error toast otherwise.
QCoro::Task<void> WordListMembershipModel::toggleList(std::int64_t listId) {
    QPointer<WordListMembershipModel> self(this);
    // The service calls need whole terms, not ids. With three ids and no terms yet, 0 differs from
    // 3, so they are read and waited for first.
    if (terms_.size() != ids_.size()) {
        auto loading = loadTerms();
        co_await std::move(loading);
        if (!self) co_return;
    }
    if (singleTerm_) {
        // The one term leaves the list or joins it; a failure is only logged by the service.
        sheetHaptic();
        // The read may have failed or found nothing, and front() on an empty vector is undefined.
        if (self->terms_.empty()) co_return;
        auto toggling = wordListsServicePod().toggleWordListsForWord(self->terms_.front(), {listId});
        co_await std::move(toggling);
        co_return;
    }
    bool ok = false;
    try {
        auto toggling = wordListsServicePod().toggleWordsForWordList(listId, self->terms_);
        // No member is used after this wait, so no further QPointer test is needed, and the user
        // gets the haptic or the toast even if the sheet has closed.
        ok = co_await std::move(toggling);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        sheetHaptic();
    } else {
        // Showing the toast may throw as well. That is dropped, since there is no other way left
        // to tell the user.
        try {
            toastServicePod().showErrorToast(sheetText(QStringLiteral("common.errors.unknown")));
        } catch (const std::exception&) {
        }
    }
}

// ---- card settings ----

WordListSettingsModel::WordListSettingsModel(QObject* parent) : QObject(parent) {
    // The model stores no switch positions. They are read from the preferences each time, so this
    // signal is what makes a switch move.
    guarded(log_, QStringLiteral("Following the preferences"), [&] {
        connect(userPreferencesPod.get().get(), &UserPreferenceService::changed, this, [this] { emit changed(); });
    });
}

void WordListSettingsModel::setIsForWordsToAdd(bool v) {
    if (v == forWordsToAdd_) return;
    forWordsToAdd_ = v;
    emit changed();
}

// Builds the rows so that the word and its translation cannot both be switched off: whichever is
// the last one on is locked. With the word on and translations off, the word row is locked.
// Turning translations on frees it again.
QVariantList WordListSettingsModel::rows() const {
    const WordListPreferences p = guarded(log_, QStringLiteral("Reading the card settings"),
                                          [] { return userPreferencesPod().state().wordListPreferences; },
                                          WordListPreferences{});
    // Worked out before the loop because the translation row's lock depends on the word row's
    // state.
    const bool wordShown = WordListPreferencesX::shows(p, WordCardDetail::word);
    QVariantList out;
    for (const auto& r : kWordListSettingsRows) {
        if (r.progressRow && forWordsToAdd_) continue;
        const bool on = r.detail ? WordListPreferencesX::shows(p, *r.detail) : p.showTranslations;
        bool locked = false;
        // An optional without a value never equals a detail, so the translation row skips this
        // line and is handled by the next.
        if (r.detail == WordCardDetail::word) locked = wordShown && !p.showTranslations;
        if (!r.detail) locked = p.showTranslations && !wordShown;
        out << QVariantMap{{"key", QString::fromLatin1(r.key)},
                           {"label", sheetText(QString::fromLatin1(r.label))},
                           {"on", on},
                           {"locked", locked}};
    }
    return out;
}

void WordListSettingsModel::toggle(const QString& key) {
    // Searches the built rows rather than the table, so the current on and locked values apply,
    // and a progress row left out for words to add cannot be switched.
    for (const auto& row : rows()) {
        const auto r = row.toMap();
        if (r.value("key").toString() != key) continue;
        if (r.value("locked").toBool()) return;
        const bool next = !r.value("on").toBool();
        guarded(log_, QStringLiteral("Changing a card detail"), [&] {
            // This row has no card detail and goes to its own setter. The return leaves only the
            // lambda.
            if (key == QStringLiteral("translation")) {
                auto saving = userPreferencesPod().setShowWordListTranslations(next);
                Q_UNUSED(saving);
                return;
            }
            for (const auto& def : kWordListSettingsRows)
                if (QString::fromLatin1(def.key) == key && def.detail) {
                    auto saving = userPreferencesPod().setWordCardDetailShown(*def.detail, next);
                    Q_UNUSED(saving);
                }
        });
        // The key has been handled, so the search ends. An unknown key runs through the loop
        // without any effect.
        return;
    }
}

}  // namespace tavirol
