#pragma once
// Decks are ordinary word lists of the user made with the source "created by user". This
// file holds what the deck screens watch and change:
// - MyOwnLists (myOwnListsProvider): the user's stored lists of the current pair, without
//   the synthetic "All words" entry; it follows every change and restarts on a new pair;
// - canShareListsProvider: whether this user may share lists;
// - mySharesProvider: the user's shares by list client id (keyed by the signed-in uid);
// - DeckCreator: creates decks, renames them and keeps their words;
// - ShareListController: shares a deck (after a push of the sync engine) and stops sharing.
// Logs go to "shared-list".
#include "api/shared_lists/shared_lists_api.h"
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "features/shared_list/deck_rules.h"
#include "shared/models/word_list.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class MyOwnLists : public QObject {
    Q_OBJECT
public:
    MyOwnLists();
    // The lists of the last emission (empty before the first).
    const std::vector<WordList>& lists() const { return lists_; }
    bool hasValue() const { return hasValue_; }
    // Tells the watchers again (the lists follow every stored change by themselves).
    void refresh();

signals:
    void changed();

private:
    // Listens to the current pair's lists (at start and on a change of pair).
    void restart();
    std::uint64_t generation_ = 0;
    std::vector<WordList> lists_;
    bool hasValue_ = false;
};

extern const Pod<MyOwnLists> myOwnListsProvider;

struct CanShareListsProvider {
    // "shared_lists" on, a user signed in, not anonymous, and "words_sync" on.
    bool operator()() const;
};
inline constexpr CanShareListsProvider canShareListsProvider{};

using ShareMap = std::map<QString, TermListShare>;
// Keyed by the signed-in user's uid ("" for nobody): empty when sharing is not possible or
// the shares could not be read ("Shared lists unavailable").
extern const FuturePodFamily<QString, ShareMap> mySharesProvider;
QString mySharesKey();
// Reads the shares afresh for the current user and waits for them.
QCoro::Task<ShareMap> loadMyShares();

class DeckCreator {
public:
    // Adds the terms to the list of that (trimmed) name of the current pair, made when
    // missing, and reads it back; fails with "The new deck was not saved" when it is gone.
    QCoro::Task<WordList> create(QString name, std::vector<WordIsar> terms);
    // The stored list with the given name (trimmed) and exactly the given terms; links are
    // saved only when the terms changed.
    QCoro::Task<WordList> update(WordList deck, QString name, std::vector<WordIsar> terms);
    QCoro::Task<WordList> rename(WordList deck, QString name);
    QCoro::Task<WordList> addWords(WordList deck, std::vector<WordIsar> terms);
    QCoro::Task<WordList> removeWords(WordList deck, std::vector<WordIsar> terms);
    QCoro::Task<WordList> applyPicked(WordList deck, QSet<std::int64_t> shownIds, std::vector<WordIsar> picked);
    // The name's problem against the user's other lists (the deck being edited left out).
    std::optional<DeckNameProblem> problemWith(const QString& name, std::optional<std::int64_t> editedId) const;

    // The stored copy of the deck (the given one when gone) with its linked terms loaded.
    static QCoro::Task<WordList> stored(WordList deck);
};

extern const Pod<DeckCreator> deckCreatorProvider;

class ShareListController {
public:
    virtual ~ShareListController() = default;
    // Pushes first, reads the list again, then shares it under the owner name, and reads
    // the user's shares again. SharedListNotFound without a request when the list is gone
    // or not synced yet.
    virtual QCoro::Task<TermListShare> share(WordList deck, QString ownerName, DeckVisibility visibility,
                                             std::optional<QString> description = std::nullopt);
    virtual QCoro::Task<void> stop(TermListShare share);
};

extern const Pod<ShareListController> shareListControllerProvider;

// The sync engine's push pass, behind a seam so that tests can replace it.
class DeckSyncPush {
public:
    virtual ~DeckSyncPush() = default;
    virtual QCoro::Task<void> push() = 0;
};
extern const Pod<DeckSyncPush> deckSyncPushPod;

}  // namespace tavirol
