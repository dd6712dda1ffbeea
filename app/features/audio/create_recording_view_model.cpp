/*
 * Backs the screen where words are picked for a recording and the sheet that names it. The picks
 * and the name error live in the shared recording state, the search and the chosen list in the
 * word list context. Their signals lead to recompute(), which filters and sorts the terms into
 * shown_ and passes them to RecordingTermsModel, where the new order becomes single row changes.
 * Most user actions write to the shared state and reach the screen again through those signals.
 * The recording type stays in the view model until the user continues.
 */
#include "features/audio/create_recording_view_model.h"

#include "core/navigation/app_navigation.h"
#include "features/word_list/word_list_context.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/helpers/guarded.h"
#include "shared/services/recordings_service.h"
#include "shared/services/word_lists_service.h"

#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavirol {

namespace {

// Gives the translation key for the label of a sort order; a value outside the three cases falls
// through the switch to an empty key.
QString recordingWordsOrderKey(AudioWordsSortBy s) {
    switch (s) {
        case AudioWordsSortBy::alphabeticallyAtoZ: return QStringLiteral("recordings_page.wordListSortPanel.sortBy.alphabet.asc");
        case AudioWordsSortBy::alphabeticallyZtoA: return QStringLiteral("recordings_page.wordListSortPanel.sortBy.alphabet.desc");
        case AudioWordsSortBy::selectedFirst: return QStringLiteral("recordings_page.wordListSortPanel.sortBy.selectedFirst");
    }
    return {};
}

QString recordingTermPicture(const WordIsar& w) {
    if (!w.information) return {};
    const auto url = w.information->preferredThumbnailImageUrl();
    // trimmed() serves only the test for a blank address; the address itself is handed on as
    // stored.
    if (!url || url->trimmed().isEmpty()) return {};
    // A waiting file path shows as a file address.
    if (url->startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(*url).toString();
    return *url;
}

}  // namespace

// Gives the terms to show, filtered by the query and then sorted. The query is compared as it
// stands with lower-cased text and translation, so it has to be in lower case already to match; a
// hit in either of the two keeps the term.
std::vector<WordRef> recordingPickerTerms(AudioWordsSortBy order, const std::vector<WordRef>& terms,
                                          const std::vector<WordRef>& picked, const QString& query) {
    if (query.isEmpty()) return AudioWordsSortBys::audioWordSort(order, terms, picked);
    // The search first, so that only the kept terms are sorted (same result, less work).
    std::vector<WordRef> kept;
    for (const auto& w : terms) {
        if (!w) continue;
        if (WordIsarX::displayText(*w).toLower().contains(query) || WordIsarX::displayTranslation(*w).toLower().contains(query))
            kept.push_back(w);
    }
    return AudioWordsSortBys::audioWordSort(order, kept, picked);
}

// Builds one row per word list, with how many of its words are picked: 3 picked out of 10 reads
// 3/10. Lists without words are left out, except the all-words list, which stays with a blank
// count.
std::vector<RecordingListRow> recordingListRows(const std::vector<WordList>& listing, const RecordingCreateState& state,
                                                std::optional<std::int64_t> currentListId) {
    // Ids go into a set first, so that the words of all lists can be counted without walking the
    // picks again for each word.
    std::unordered_set<std::int64_t> picked;
    for (const auto& w : state.words)
        if (w) picked.insert(w->id);
    std::vector<RecordingListRow> rows;
    for (const auto& l : listing) {
        const std::int64_t count = WordListX::wordsCount(l);
        if (count == 0 && l.wordListName != WordListsService::kAllWords) continue;
        RecordingListRow row;
        row.id = l.id;
        row.name = l.wordListName;
        if (count != 0) {
            std::int64_t mine = 0;
            for (const auto& w : l.words)
                if (picked.contains(w.id)) ++mine;
            row.count = QString::number(mine) + QLatin1Char('/') + QString::number(count);
        }
        rows.push_back(std::move(row));
    }
    // The chosen list, else the first row (no list chosen, or a negative id: all words).
    bool found = false;
    // An id of 0 or more that matches no row, such as that of a list left out for being empty,
    // marks nothing: the fallback below needs a missing or negative id.
    if (currentListId && *currentListId >= 0)
        for (auto& r : rows)
            if (r.id == *currentListId) r.current = found = true;
    if (!found && !rows.empty() && (!currentListId || *currentListId < 0)) rows.front().current = true;
    return rows;
}

// ---- the shown terms ----

QVariant RecordingTermsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(terms_.size())) return {};
    const WordIsar& w = *terms_[std::size_t(index.row())];
    switch (role) {
        // JavaScript numbers are doubles, so the id is handed over as one; whole numbers are exact
        // up to 2^53.
        case TermIdRole: return double(w.id);
        case TextRole: return WordIsarX::displayText(w);
        case TranslationRole: return WordIsarX::displayTranslation(w);
        case ExampleRole: return WordIsarX::displayExample(w);
        case PictureRole: return recordingTermPicture(w);
        case PickedRole: return bool(picked_[std::size_t(index.row())]);
        default: return {};
    }
}

QHash<int, QByteArray> RecordingTermsModel::roleNames() const {
    return {{TermIdRole, "termId"},           {TextRole, "termText"},       {TranslationRole, "translation"},
            {ExampleRole, "example"},         {PictureRole, "picture"},     {PickedRole, "picked"}};
}

// Turns the present rows into the given terms by single removals, moves and inserts, so that views
// can keep the delegates of rows that stay. terms_ and picked_ run in parallel by row: each change
// has to be made to both, between the matching begin and end calls. The entries of terms must not
// be null, since their ids are read without a test.
void RecordingTermsModel::setTerms(std::vector<WordRef> terms, const RecordingCreateState& state) {
    std::unordered_set<std::int64_t> ids;
    for (const auto& w : state.words)
        if (w) ids.insert(w->id);
    // Where each term goes in the new order, by id.
    std::unordered_map<std::int64_t, std::size_t> target;
    // emplace keeps the first place of a repeated id, so a map smaller than the list reveals a
    // duplicate.
    for (std::size_t i = 0; i < terms.size(); ++i) target.emplace(terms[i]->id, i);
    if (target.size() != terms.size()) {
        // The same term twice: no row can stand for it, so the rows are built anew.
        beginResetModel();
        terms_ = std::move(terms);
        picked_.assign(terms_.size(), false);
        for (std::size_t i = 0; i < terms_.size(); ++i) picked_[i] = ids.contains(terms_[i]->id);
        endResetModel();
        return;
    }
    const QModelIndex root;
    // 1. Rows whose term is gone.
    for (std::size_t i = terms_.size(); i-- > 0;) {
        // The loop runs from the last row down, so an erase does not shift the rows still to be
        // visited.
        if (target.contains(terms_[i]->id)) continue;
        beginRemoveRows(root, int(i), int(i));
        terms_.erase(terms_.begin() + std::ptrdiff_t(i));
        picked_.erase(picked_.begin() + std::ptrdiff_t(i));
        endRemoveRows();
    }
    // 2. The longest run of rows already in the new order stays; every other row moves on
    // its own, so a term that changes place moves as one row and the others keep theirs.
    const std::size_t n = terms_.size();
    // The place each remaining row has in the new list. Rows A B C D and the new order B C D A
    // give order = 3 0 1 2, the example used below.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = target.at(terms_[i]->id);
    // Finds the longest increasing subsequence of order. An entry of tails is the row that ends a
    // run of that length with the smallest place seen so far, which leaves the most room to extend
    // it. For 3 0 1 2, row 0 opens the list, row 1 replaces it, and rows 2 and 3 extend it to 1 2
    // 3.
    std::vector<std::size_t> tails;          // row of the last element of each run length
    std::vector<std::ptrdiff_t> previous(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), order[i],
                                         [&](std::size_t row, std::size_t value) { return order[row] < value; });
        // Links a row to the one before it in its run, with -1 at the start of a run. The links
        // are needed because later rows overwrite entries of tails, which then need not form one
        // run any more.
        if (at != tails.begin()) previous[i] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end()) tails.push_back(i);
        else *at = i;
    }
    std::unordered_set<std::int64_t> placed;
    // Follows the links back from the end of the longest run. In the example it visits rows 3, 2
    // and 1, so B, C and D are placed and only A has to move.
    for (std::ptrdiff_t row = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); row >= 0; row = previous[std::size_t(row)])
        placed.insert(terms_[std::size_t(row)]->id);
    // Before which row a term of the given new place goes: the first placed row after it.
    auto destination = [&](std::size_t place) {
        // Rows not yet placed are passed over, because their present position says nothing about
        // the new order.
        for (std::size_t r = 0; r < terms_.size(); ++r)
            if (placed.contains(terms_[r]->id) && target.at(terms_[r]->id) > place) return r;
        // No placed row belongs after this place, so the term goes to the end; in the example that
        // is row 4 for A.
        return terms_.size();
    };
    // The ids are collected before anything moves, because each move shifts row numbers; the row
    // is then looked up again by id.
    std::vector<std::int64_t> moving;
    for (const auto& w : terms_)
        if (!placed.contains(w->id)) moving.push_back(w->id);
    for (const std::int64_t id : moving) {
        std::size_t from = 0;
        while (terms_[from]->id != id) ++from;
        const std::size_t before = destination(target.at(id));
        // Going before itself or before the next row leaves a row where it is, and beginMoveRows()
        // refuses such a move, so it must not be announced.
        if (before != from && before != from + 1) {
            beginMoveRows(root, int(from), int(from), root, int(before));
            // beginMoveRows() counts the destination with the row still in the list, the insert
            // below counts it with the row taken out. Moving A from row 0 to before row 4
            // therefore inserts it at 3; a move upwards needs no correction.
            const std::size_t to = before > from ? before - 1 : before;
            WordRef term = terms_[from];
            const bool pick = picked_[from];
            terms_.erase(terms_.begin() + std::ptrdiff_t(from));
            picked_.erase(picked_.begin() + std::ptrdiff_t(from));
            terms_.insert(terms_.begin() + std::ptrdiff_t(to), std::move(term));
            picked_.insert(picked_.begin() + std::ptrdiff_t(to), pick);
            endMoveRows();
        }
        // From here on the row is a landmark for those still to move, also when it already stood
        // in the right spot.
        placed.insert(id);
    }
    // 3. New terms, each at its place.
    for (std::size_t place = 0; place < terms.size(); ++place) {
        const std::int64_t id = terms[place]->id;
        if (placed.contains(id)) continue;
        // Places are handled in ascending order, so the first placed row with a later place is
        // where the new term goes.
        const std::size_t at = destination(place);
        beginInsertRows(root, int(at), int(at));
        terms_.insert(terms_.begin() + std::ptrdiff_t(at), terms[place]);
        picked_.insert(picked_.begin() + std::ptrdiff_t(at), ids.contains(id));
        endInsertRows();
        placed.insert(id);
    }
    // 4. The rows now stand in the new order: newer term data and the picks.
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        const bool now = ids.contains(terms[i]->id);
        // Compares the objects and not their contents: another object for the same id counts as
        // newer data and announces all roles. If only the pick differs, PickedRole alone is
        // announced, which spares views from reading the texts and picture again.
        const bool fresh = terms_[i].get() != terms[i].get();
        if (!fresh && now == picked_[i]) continue;
        terms_[i] = terms[i];
        picked_[i] = now;
        const QModelIndex at = index(int(i));
        if (fresh) emit dataChanged(at, at);
        else emit dataChanged(at, at, {PickedRole});
    }
}

// ---- the create screen ----

CreateRecordingViewModel::CreateRecordingViewModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Opening the create screen"), [&] {
        auto& scope = wordListContextPod();
        auto& derived = scope.derived();
        // Each connect call here passes this as the context, so Qt drops the connection when the
        // view model is destroyed and the lambda cannot run on a dead object.
        connect(&derived, &WordListDerivedData::termsChanged, this, [this] { recompute(); });
        connect(&derived, &WordListDerivedData::currentWordListChanged, this, [this] { emit listChanged(); });
        // The search and the chosen list are both in this state: the first changes the terms, the
        // second the row marked as current.
        connect(&scope.context(), &WordListContextStateNotifier::stateChanged, this, [this] {
            recompute();
            emit listRowsChanged();
        });
        // A pick changes the counts in the list rows and the picked flags, and the order of the
        // terms can depend on the picks too, so everything is worked out again.
        connect(&recordingCreateStateProvider(), &RecordingCreateNotifier::stateChanged, this, [this] {
            emit picksChanged();
            emit listRowsChanged();
            recompute();
        });
        // The sort order is read from this service, so a change there has to lead to a new
        // recompute().
        connect(&recordingsServicePod(), &RecordingsService::changed, this, [this] { recompute(); });
        // The listener can be called again later; the guarded pointer keeps it from writing to a
        // view model that is gone.
        QPointer<CreateRecordingViewModel> self(this);
        wordListsServicePod().listenWordListsForUser(this, [self](std::vector<WordList> lists) {
            if (!self) return;
            self->listing_ = std::move(lists);
            emit self->listRowsChanged();
        });
        scope.watch();
        // Set only after watch() has returned: if an earlier step throws, it stays false and the
        // destructor does not call unwatch() for a watch that was never taken.
        watching_ = true;
        recompute();
    });
}

CreateRecordingViewModel::~CreateRecordingViewModel() {
    if (!watching_) return;
    guarded(log_, QStringLiteral("Leaving the create screen"), [] { wordListContextPod().unwatch(); });
}

// Works out shown_ from the terms, sort order, picks and search, and gives the model the same
// list. Both thus share one row order, which toggleTerm() needs to turn a row index into a term.
// While the terms have not arrived the list is empty.
void CreateRecordingViewModel::recompute() {
    guarded(log_, QStringLiteral("Showing the terms"), [&] {
        auto& scope = wordListContextPod();
        const auto& terms = scope.derived().terms();
        shown_ = terms ? recordingPickerTerms(recordingsServicePod().audioWordsSortBy(), *terms, recordingCreateStateProvider().state().words,
                                              scope.context().state().searchQuery)
                       : std::vector<WordRef>{};
        model_.setTerms(shown_, recordingCreateStateProvider().state());
    });
    emit termsChanged();
}

QString CreateRecordingViewModel::recordingTypeText() const { return type_ == RecordingType::story ? QStringLiteral("story") : QStringLiteral("list"); }

// Any text other than story counts as list. The choice is kept in type_ and reaches the shared
// state only in continueTapped().
void CreateRecordingViewModel::setRecordingTypeText(const QString& type) {
    const RecordingType next = type == QLatin1String("story") ? RecordingType::story : RecordingType::list;
    if (next == type_) return;
    type_ = next;
    emit typeChanged();
    emit picksChanged();
}

static QString createScreenText(const QString& key, const QStringList& args = {}) { return i18nServicePod().translate(key, args); }
// The plural form of a key whose count is the number of words a recording is made of.
static QString createScreenBatchText(const QString& key, int batchSize) {
    // The count is passed twice, once to choose the plural form and once as the text to insert.
    return i18nServicePod().translatePlural(key, batchSize, {QString::number(batchSize)});
}

QString CreateRecordingViewModel::title() const {
    return guarded(log_, QStringLiteral("Reading the title"),
                   [&] { return createScreenText(isStory() ? QStringLiteral("recordings_page.newStory") : QStringLiteral("recordings_page.newAudioList")); },
                   QString());
}

QString CreateRecordingViewModel::headerText() const {
    return guarded(log_, QStringLiteral("Reading the header"),
                   [&] { return createScreenBatchText(QStringLiteral("recordings_page.selectWordsOrUseRandom"), batchSize()); }, QString());
}

QString CreateRecordingViewModel::randomLabel() const {
    return guarded(log_, QStringLiteral("Reading the random button"),
                   [&] { return createScreenBatchText(QStringLiteral("recordings_page.pickRandomWords"), batchSize()); }, QString());
}

int CreateRecordingViewModel::pickedCount() const {
    return guarded(log_, QStringLiteral("Reading the picks"), [] { return int(recordingCreateStateProvider().state().words.size()); }, 0);
}

QString CreateRecordingViewModel::footerLabel() const {
    return guarded(
        log_, QStringLiteral("Reading the footer"),
        [&] {
            return StringExt::capitalize(createScreenText(QStringLiteral("common.actions.continue"))) + QStringLiteral(" (") + QString::number(pickedCount()) +
                   QStringLiteral(")");
        },
        QString());
}

// More picks than the batch size are fine here; toggleTerm() asks for the upper limit before it
// adds one.
bool CreateRecordingViewModel::footerEnabled() const { return pickedCount() >= batchSize(); }

QString CreateRecordingViewModel::sortLabel() const {
    return guarded(
        log_, QStringLiteral("Reading the order"),
        [] {
            return createScreenText(QStringLiteral("recordings_page.wordListSortPanel.sortBy.title")) + QStringLiteral(": ") +
                   createScreenText(recordingWordsOrderKey(recordingsServicePod().audioWordsSortBy()));
        },
        QString());
}

bool CreateRecordingViewModel::listLoaded() const {
    return guarded(log_, QStringLiteral("Reading the list"), [] { return wordListContextPod().derived().currentWordList().has_value(); }, false);
}

QString CreateRecordingViewModel::listName() const {
    return guarded(
        log_, QStringLiteral("Reading the list"),
        [] {
            auto& scope = wordListContextPod();
            const auto& list = scope.derived().currentWordList();
            // Without a list there is no name to show. A list that is there reads as all words too
            // when no list id is chosen or its name is empty, but under another translation key.
            if (!list) return createScreenText(QStringLiteral("audio.wordSelector.allWords"));
            if (!scope.context().state().currentWordListId || list->wordListName.isEmpty()) return createScreenText(QStringLiteral("wordList.selector.allWords"));
            return list->wordListName;
        },
        QString());
}

// An empty optional means that the terms have not arrived; a list that arrived without any terms
// counts as loaded.
bool CreateRecordingViewModel::termsLoaded() const {
    return guarded(log_, QStringLiteral("Reading the terms"), [] { return wordListContextPod().derived().terms().has_value(); }, false);
}

// Gives the terms of shown_ as plain maps in row order. The picked flag is read from the shared
// state at the time of the call and not from the model.
QVariantList CreateRecordingViewModel::terms() const {
    return guarded(
        log_, QStringLiteral("Reading the terms"),
        [&] {
            const auto& state = recordingCreateStateProvider().state();
            std::unordered_set<std::int64_t> picked;
            for (const auto& w : state.words)
                if (w) picked.insert(w->id);
            QVariantList out;
            out.reserve(qsizetype(shown_.size()));
            for (const auto& w : shown_) {
                out << QVariantMap{{QStringLiteral("termId"), double(w->id)},
                                   {QStringLiteral("text"), WordIsarX::displayText(*w)},
                                   {QStringLiteral("translation"), WordIsarX::displayTranslation(*w)},
                                   {QStringLiteral("example"), WordIsarX::displayExample(*w)},
                                   {QStringLiteral("picture"), recordingTermPicture(*w)},
                                   {QStringLiteral("picked"), picked.contains(w->id)}};
            }
            return out;
        },
        QVariantList());
}

QString CreateRecordingViewModel::searchText() const {
    return guarded(log_, QStringLiteral("Reading the search"), [] { return wordListContextPod().context().state().searchQuery; }, QString());
}

// Built on each read by the same function and from the same sources as in chooseList(), so a row
// index means the same list in both as long as nothing changed in between.
QVariantList CreateRecordingViewModel::listRows() const {
    return guarded(
        log_, QStringLiteral("Reading the lists"),
        [&] {
            QVariantList out;
            const auto rows = recordingListRows(listing_, recordingCreateStateProvider().state(),
                                                wordListContextPod().context().state().currentWordListId);
            for (const auto& r : rows)
                out << QVariantMap{{QStringLiteral("id"), double(r.id)},
                                   {QStringLiteral("name"), r.name},
                                   {QStringLiteral("count"), r.count},
                                   {QStringLiteral("current"), r.current}};
            return out;
        },
        QVariantList());
}

// Picks or unpicks the term at a row of shown_. It returns false for a row out of range, for a
// pick beyond the limit, which also shows a toast, and when the attempt fails.
bool CreateRecordingViewModel::toggleTerm(int index) {
    return guarded(
        log_, QStringLiteral("Picking a term"),
        [&] {
            if (index < 0 || std::size_t(index) >= shown_.size()) return false;
            // Copied out of shown_, because changing the picks can run recompute() through
            // stateChanged and replace shown_ while the term is still in use.
            const WordRef term = shown_[std::size_t(index)];
            auto& notifier = recordingCreateStateProvider();
            // Asked before the limit, so that a term can still be taken out when the selection is
            // full.
            if (notifier.state().isPicked(term->id)) {
                notifier.removeWord(term);
                return true;
            }
            if (notifier.isMaxCountReached()) {
                notifier.showMaxCountToast();
                return false;
            }
            notifier.addWord(term);
            return true;
        },
        false);
}

void CreateRecordingViewModel::pickRandom() {
    guarded(log_, QStringLiteral("Picking at random"), [&] { recordingCreateStateProvider().toggleSelectRandom(type_); });
}

// Tells the caller the next step: "loader" for a story, whose page is pushed here, "name" for a
// list, and an empty text when too few words are picked or the attempt fails.
QString CreateRecordingViewModel::continueTapped() {
    return guarded(
        log_, QStringLiteral("Continuing"),
        [&] {
            if (!footerEnabled()) {
                toastPresenterPod().showInfoToast(createScreenBatchText(QStringLiteral("recordings_page.infoToast.selectWords"), batchSize()));
                return QString();
            }
            // Has to come before the push: the loader reads the type from the shared state for its
            // title and to choose what to play.
            recordingCreateStateProvider().setRecordingType(type_);
            if (isStory()) {
                appNavigationPod().pushNamed(RouteNames::name(RouteName::createRecordingLoader));
                return QStringLiteral("loader");
            }
            return QStringLiteral("name");
        },
        QString());
}

void CreateRecordingViewModel::back() {
    guarded(log_, QStringLiteral("Leaving the create screen"), [] {
        // The picks live in the shared state and do not go away with this view model, so leaving
        // has to clear them.
        recordingCreateStateProvider().clearWords();
        appNavigationPod().goBack();
    });
}

void CreateRecordingViewModel::toggleSort() {
    guarded(log_, QStringLiteral("Changing the order"), [] { recordingsServicePod().toggleAudioWordsSortBy(); });
}

void CreateRecordingViewModel::setSearch(const QString& text) {
    guarded(log_, QStringLiteral("Searching"), [&] { wordListContextPod().context().setSearchQuery(text); });
}

bool CreateRecordingViewModel::chooseList(int index) {
    return guarded(
        log_, QStringLiteral("Choosing a list"),
        [&] {
            const auto rows = recordingListRows(listing_, recordingCreateStateProvider().state(),
                                                wordListContextPod().context().state().currentWordListId);
            // A row out of range or already marked as current changes nothing, and the caller
            // learns this from the false.
            if (index < 0 || std::size_t(index) >= rows.size() || rows[std::size_t(index)].current) return false;
            wordListContextPod().context().setCurrentWordListId(rows[std::size_t(index)].id);
            return true;
        },
        false);
}

// ---- the name sheet ----

RecordingNameViewModel::RecordingNameViewModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Opening the name sheet"), [&] {
        // Passed on for every change of the state, even when the error stayed the same; error()
        // then reads the present text.
        connect(&recordingCreateStateProvider(), &RecordingCreateNotifier::stateChanged, this, &RecordingNameViewModel::errorChanged);
        // The field starts empty each time.
        recordingCreateStateProvider().updateName(QString());
    });
}

QString RecordingNameViewModel::error() const {
    return guarded(log_, QStringLiteral("Reading the error"),
                   [] { return recordingCreateStateProvider().state().newRecordingError.value_or(QString()); }, QString());
}

void RecordingNameViewModel::updateName(const QString& name) {
    guarded(log_, QStringLiteral("Typing the name"), [&] { recordingCreateStateProvider().updateName(name); });
}

// Tells whether the name can be used. The shared check is given no name; fieldText serves only to
// refuse an empty field, and the outcome is read from newRecordingError once the await is over.
// After that point no member of the view model is touched.
QCoro::Task<bool> RecordingNameViewModel::check(QString fieldText) {
    auto checking = recordingCreateStateProvider().checkIsRecordingNameAvalible();
    co_await std::move(checking);
    co_return !recordingCreateStateProvider().state().newRecordingError && !fieldText.isEmpty();
}

// Starts the check without waiting for it and emits accepted() if the name passes. A refused name
// emits nothing from here; its message is read through error().
void RecordingNameViewModel::create(const QString& fieldText) {
    guarded(log_, QStringLiteral("Checking the name"), [&] {
        // The view model, the weak pointer and the text are parameters and not captures, because
        // the lambda object is gone once the coroutine first suspends, while parameters stay in
        // its frame.
        [](RecordingNameViewModel* vm, std::weak_ptr<bool> alive, QString text) -> QCoro::Task<void> {
            try {
                auto checking = vm->check(text);
                const bool ok = co_await std::move(checking);
                // The sheet can be closed during the check, so the weak pointer is asked before vm
                // is used again.
                if (ok && !alive.expired()) emit vm->accepted();
            } catch (const std::exception& e) {
                DevLogger(QStringLiteral("recording_name_sheet")).error(QStringLiteral("Checking the name failed"), LogError(e));
            }
        }(this, alive_, fieldText);
    });
}

}  // namespace tavirol
