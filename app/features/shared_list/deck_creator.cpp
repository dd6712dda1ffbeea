/*
 * Keeps the user's own lists of the current pair in memory, changes decks in storage, and shares
 * them or stops sharing. DeckCreator's edits of words read the stored deck, work out the full set
 * of terms and hand it to update(), which writes the links; create(), update() and rename() then
 * call refresh() on MyOwnLists so that its watchers look again. Sharing goes through a sync push
 * first, because the request names the list by its sync id. After sharing or stopping, the cached
 * shares are invalidated so that they are read again.
 */
#include "features/shared_list/deck_creator.h"

#include "base/session/current_user.h"
#include "services/firebase/remote_config.h"
#include "services/logger/logger_service.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_lists_service.h"
#include "shared/services/words_sync/words_sync_service.h"

#include <QPointer>

namespace tavirol {

namespace {

const DevLogger& deckLog() {
    static const DevLogger log(QStringLiteral("shared-list"));
    return log;
}

class EngineSyncPush final : public DeckSyncPush {
public:
    QCoro::Task<void> push() override {
        auto pushing = wordsSyncServiceProvider().push();
        co_await std::move(pushing);
    }
};

// Compares by id alone and keeps the order of the linked terms; ids in gone that are not linked
// have no effect.
std::vector<WordIsar> linkedWithout(const std::vector<WordIsar>& linked, const std::vector<WordIsar>& gone) {
    QSet<std::int64_t> ids;
    for (const auto& t : gone) ids.insert(t.id);
    std::vector<WordIsar> out;
    for (const auto& t : linked)
        if (!ids.contains(t.id)) out.push_back(t);
    return out;
}

}  // namespace

// ---- MyOwnLists --------------------------------------------------------------------------

MyOwnLists::MyOwnLists() {
    connect(&currentLanguagePairProvider(), &CurrentLanguagePair::changed, this, [this] { restart(); });
    restart();
}

void MyOwnLists::refresh() {
    // Before the first emission there is nothing to tell the watchers, so the call does nothing.
    if (hasValue_) emit changed();
}

void MyOwnLists::restart() {
    // The listeners live as long as this object (the context of every listening); those of
    // an earlier pair are told apart by their generation and ignored.
    const std::uint64_t generation = ++generation_;
    QPointer<MyOwnLists> self(this);
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. A capture would dangle after the first suspension, because the lambda
    // object dies when restart() returns.
    auto listen = [](QPointer<MyOwnLists> self, std::uint64_t generation) -> QCoro::Task<void> {
        try {
            if (!self) co_return;
            auto listening = wordListsServicePod().listenWordListsForUser(
                self.data(), [self, generation](std::vector<WordList> lists) {
                    // If the pair changes while generation 1 is listening, generation_ becomes 2,
                    // and a late answer from 1 is dropped here instead of overwriting the new
                    // pair's lists.
                    if (!self || self->generation_ != generation) return;
                    std::erase_if(lists, [](const WordList& l) { return l.id == kUnsavedRecordId; });
                    self->lists_ = std::move(lists);
                    self->hasValue_ = true;
                    emit self->changed();
                });
            co_await std::move(listening);
        } catch (const std::exception& e) {
            deckLog().warning(QStringLiteral("Own lists unavailable"), LogError(e));
        }
    };
    auto started = listen(self, generation);
}

const Pod<MyOwnLists> myOwnListsProvider([] { return std::make_shared<MyOwnLists>(); });

// ---- sharing possible, shares --------------------------------------------------------------

bool CanShareListsProvider::operator()() const {
    // The checks run from the app's switch to the user to sync. Sync is required because share()
    // can offer only a list that has its sync and remote ids.
    if (!remoteConfigPod().isSharedListsEnabled()) return false;
    const auto user = currentUserPod().user();
    if (!user || user->isAnonymous) return false;
    return remoteConfigPod().isWordsSyncEnabled();
}

namespace {
// The uid argument is unused: it serves as the family's key, keeping one user's cached shares
// apart from another's, while the request itself is made for the current session. A failure is
// logged and gives an empty map, so callers cannot tell it from having no shares.
QCoro::Task<ShareMap> readMyShares(QString) {
    if (!canShareListsProvider()) co_return ShareMap{};
    try {
        auto reading = sharedListsApiPod().myShares();
        co_return co_await std::move(reading);
    } catch (const std::exception& e) {
        deckLog().warning(QStringLiteral("Shared lists unavailable"), LogError(e));
    }
    co_return ShareMap{};
}
}  // namespace

const FuturePodFamily<QString, ShareMap> mySharesProvider(readMyShares, FamilyDisposal::autoDispose);

QString mySharesKey() {
    const auto user = currentUserPod().user();
    return user ? user->uid : QString();
}

QCoro::Task<ShareMap> loadMyShares() {
    // Drops the cached entry so that watchers do not keep the old shares, then reads directly, so
    // the caller waits for its own fresh answer.
    mySharesProvider.invalidate(mySharesKey());
    auto reading = readMyShares(mySharesKey());
    co_return co_await std::move(reading);
}

// ---- DeckCreator ---------------------------------------------------------------------------

const Pod<DeckCreator> deckCreatorProvider([] { return std::make_shared<DeckCreator>(); });

// The caller's copy may be out of date or lack its terms, so the edits below start from this one.
// The links are loaded in a separate step, after the record itself.
QCoro::Task<WordList> DeckCreator::stored(WordList deck) {
    WordListsRepository repo;
    auto reading = repo.getById(deck.id);
    std::optional<WordList> found = co_await std::move(reading);
    WordList list = found ? std::move(*found) : std::move(deck);
    auto opening = repo.database();
    const auto db = co_await std::move(opening);
    WordListLinks::load(*db, list);
    co_return list;
}

// The name is trimmed once and used for both the write and the read back; otherwise " Food " could
// be stored as one name and looked up as another. A list that already has the name receives the
// terms.
QCoro::Task<WordList> DeckCreator::create(QString name, std::vector<WordIsar> terms) {
    const QString trimmed = name.trimmed();
    auto adding = wordListsServicePod().addTermsToWordListByName(std::move(terms), trimmed, WordListSource::createdByUser);
    co_await std::move(adding);
    const LanguagePair pair = currentLanguagePairProvider().value();
    WordListsRepository repo;
    auto reading = repo.getWordListByName(pair, trimmed);
    std::optional<WordList> list = co_await std::move(reading);
    if (!list) throw AppError(QStringLiteral("The new deck was not saved"));
    myOwnListsProvider().refresh();
    co_return std::move(*list);
}

// The terms are the whole wanted content, not an addition: a linked term missing from them is
// unlinked. With 1, 2, 3 linked and 2, 3, 4 given, the result is 2, 3, 4 and the links are saved.
// Giving 3, 2, 1 changes nothing, because linked terms keep their stored order.
QCoro::Task<WordList> DeckCreator::update(WordList deck, QString name, std::vector<WordIsar> terms) {
    WordListsRepository repo;
    auto reading = repo.getById(deck.id);
    std::optional<WordList> found = co_await std::move(reading);
    WordList list = found ? std::move(*found) : std::move(deck);
    const QString trimmed = name.trimmed();
    if (trimmed != list.wordListName) {
        auto renaming = repo.rename(list.id, trimmed);
        co_await std::move(renaming);
        list.wordListName = trimmed;
    }
    auto opening = repo.database();
    const auto db = co_await std::move(opening);
    WordListLinks::load(*db, list);
    QSet<std::int64_t> given;
    for (const auto& t : terms) given.insert(t.id);
    QSet<std::int64_t> linked;
    for (const auto& t : list.words) linked.insert(t.id);
    bool changed = false;
    std::vector<WordIsar> kept;
    for (auto& t : list.words) {
        if (given.contains(t.id)) kept.push_back(std::move(t));
        else changed = true;
    }
    for (auto& t : terms) {
        if (linked.contains(t.id)) continue;
        // Recording the id at once also drops a term given twice.
        linked.insert(t.id);
        kept.push_back(std::move(t));
        changed = true;
    }
    list.words = std::move(kept);
    if (changed) {
        auto saving = repo.updateWordListLinkedWords(list);
        co_await std::move(saving);
    }
    myOwnListsProvider().refresh();
    co_return list;
}

// Leaves the links alone; the stored copy is read so that the name is compared with the current
// one and the returned list carries its terms.
QCoro::Task<WordList> DeckCreator::rename(WordList deck, QString name) {
    auto reading = stored(std::move(deck));
    WordList list = co_await std::move(reading);
    const QString trimmed = name.trimmed();
    if (trimmed != list.wordListName) {
        WordListsRepository repo;
        auto renaming = repo.rename(list.id, trimmed);
        co_await std::move(renaming);
        list.wordListName = trimmed;
    }
    myOwnListsProvider().refresh();
    co_return list;
}

QCoro::Task<WordList> DeckCreator::addWords(WordList deck, std::vector<WordIsar> terms) {
    auto reading = stored(std::move(deck));
    WordList list = co_await std::move(reading);
    // Starts from the linked terms because update() would unlink whatever is left out. Terms
    // already linked, or repeated in the argument, are skipped.
    std::vector<WordIsar> next = list.words;
    QSet<std::int64_t> ids;
    for (const auto& t : next) ids.insert(t.id);
    for (auto& t : terms) {
        if (ids.contains(t.id)) continue;
        ids.insert(t.id);
        next.push_back(std::move(t));
    }
    // Copied before the list is moved into the call, since the order in which arguments are
    // evaluated is not fixed. Passing the stored name keeps update() from renaming.
    const QString name = list.wordListName;
    auto updating = update(std::move(list), name, std::move(next));
    co_return co_await std::move(updating);
}

QCoro::Task<WordList> DeckCreator::removeWords(WordList deck, std::vector<WordIsar> terms) {
    auto reading = stored(std::move(deck));
    WordList list = co_await std::move(reading);
    // Removal is done by omission: update() unlinks the terms that are missing from next.
    std::vector<WordIsar> next = linkedWithout(list.words, terms);
    const QString name = list.wordListName;
    auto updating = update(std::move(list), name, std::move(next));
    co_return co_await std::move(updating);
}

QCoro::Task<WordList> DeckCreator::applyPicked(WordList deck, QSet<std::int64_t> shownIds, std::vector<WordIsar> picked) {
    auto reading = stored(std::move(deck));
    WordList list = co_await std::move(reading);
    // mergePicked() gets the linked terms, the ids that were on screen and the picks; its result
    // must be the deck's full content, because update() unlinks the rest.
    std::vector<WordIsar> next = mergePicked(list.words, shownIds, picked);
    const QString name = list.wordListName;
    auto updating = update(std::move(list), name, std::move(next));
    co_return co_await std::move(updating);
}

// Without an edited id all the lists count as others, as for a new deck. With one, the deck's own
// name is left out, so keeping it is not a clash. The names come from the last emission of
// MyOwnLists, so before the first one there are none to clash with.
std::optional<DeckNameProblem> DeckCreator::problemWith(const QString& name, std::optional<std::int64_t> editedId) const {
    QStringList others;
    for (const auto& l : myOwnListsProvider().lists())
        if (!editedId || l.id != *editedId) others.push_back(l.wordListName);
    return deckNameProblem(name, others);
}

// ---- ShareListController -------------------------------------------------------------------

const Pod<DeckSyncPush> deckSyncPushPod([] { return std::make_shared<EngineSyncPush>(); });
const Pod<ShareListController> shareListControllerProvider([] { return std::make_shared<ShareListController>(); });

QCoro::Task<TermListShare> ShareListController::share(WordList deck, QString ownerName, DeckVisibility visibility,
                                                      std::optional<QString> description) {
    // The push must end before the list is read again: the caller's copy may date from before the
    // sync and lack the ids checked below. If the push throws, no share request is made.
    auto pushing = deckSyncPushPod().push();
    co_await std::move(pushing);
    WordListsRepository repo;
    auto reading = repo.getById(deck.id);
    const std::optional<WordList> list = co_await std::move(reading);
    if (!list || !list->syncId || list->syncId->isEmpty() || !list->remoteId) throw SharedListNotFound();
    auto sharing = sharedListsApiPod().share(std::move(description), *list->syncId, std::move(ownerName), visibility);
    TermListShare share = co_await std::move(sharing);
    // Reached only after the request succeeded; a failed one throws and leaves the cached shares
    // as they were.
    mySharesProvider.invalidateAll();
    co_return share;
}

// The share is named by its list's client id, so the deck need not be read or pushed first.
QCoro::Task<void> ShareListController::stop(TermListShare share) {
    auto stopping = sharedListsApiPod().stopSharing(share.listClientId);
    co_await std::move(stopping);
    mySharesProvider.invalidateAll();
}

}  // namespace tavirol
