#pragma once
// The shared decks of the explore tab's decks page:
// - showSharedDecksProvider: whether the user's shared decks and the public grid show at all;
// - mySharedDecksProvider (keyed by the signed-in uid): the user's lists that have a share,
//   of every course, with `sharedDecksOf` as the rule;
// - publicDecksPageProvider (page, search): one page of 20 public decks of the current
//   course's learning language; an empty page when shared decks do not show or the server
//   paused them;
// - SharedDecksSectionModel: the row of the user's own shared decks;
// - PublicDecksGridModel: the public grid's search (applied 400 ms after the last edit),
//   its pages and the check that asks for the next page near the grid's end.
#include "api/shared_lists/shared_lists_models.h"
#include "base/di/pod_family.h"
#include "features/shared_list/deck_creator.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/models/word_list.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <compare>
#include <memory>
#include <vector>

namespace tavirol {

struct SharedDeckEntry {
    WordList list;
    TermListShare share;
};

// For each list in the given order, the entry when the shares hold one under its sync id.
std::vector<SharedDeckEntry> sharedDecksOf(const std::vector<WordList>& lists, const ShareMap& shares);

struct ShowSharedDecksProvider {
    // "shared_lists" off or nobody signed in: false; anonymous: true; else "words_sync".
    bool operator()() const;
};
inline constexpr ShowSharedDecksProvider showSharedDecksProvider{};

// Keyed by the signed-in uid ("" for nobody); follows the user's shares.
extern const FuturePodFamily<QString, std::vector<SharedDeckEntry>> mySharedDecksProvider;

struct PublicDecksPageKey {
    int page = 0;
    QString search;
    std::weak_ordering operator<=>(const PublicDecksPageKey&) const = default;
    bool operator==(const PublicDecksPageKey&) const = default;
};
inline constexpr int kPublicDecksPageSize = 20;
extern const FuturePodFamily<PublicDecksPageKey, PublicDecksPage> publicDecksPageProvider;

namespace SharedDecks {
// The section's card width: (screen width − 92) / 2, held between 120 and 200.
double cardWidth(double screenWidth);
// "By you" for the user's own deck, else "By <owner>" (trimmed) or "By a learner".
QString publicDeckSubtitle(const PublicDeck& deck);
// The card's word count: the share's, or the list's linked terms when the share says < 1.
std::int64_t wordCountOf(const SharedDeckEntry& entry);
}  // namespace SharedDecks

// The row of the user's own shared decks.
class SharedDecksSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error" or "data"
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // One map per entry: listId, title, subtitle, coverUrls, coverWords, wordCount,
    // openedCount, visibility, hidden.
    Q_PROPERTY(QVariantList decks READ decks NOTIFY changed)
public:
    explicit SharedDecksSectionModel(QObject* parent = nullptr);

    QString status() const;
    QVariantList decks() const { return decks_; }
    Q_INVOKABLE double cardWidth(double screenWidth) const { return SharedDecks::cardWidth(screenWidth); }
    // Pushes "sharedDeck" with the entry's list id.
    Q_INVOKABLE void openDeck(int index);
    Q_INVOKABLE void create();

signals:
    void changed();

private:
    void rewatch();
    void read();

    QString key_;
    FamilySubscription subscription_;
    FamilySubscription sharesSubscription_;
    FamilyValue<std::vector<SharedDeckEntry>> state_;
    QVariantList decks_;
};

// The public grid. The view reports its edits (`setQuery`) and, after every scroll and
// every change of the decks, the loading state or the more flag, how far its end lies below
// the screen's bottom (`checkLoadMore`).
class PublicDecksGridModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
    // One map per deck: code, title, subtitle, coverUrls, coverWords, wordCount, openedCount.
    Q_PROPERTY(QVariantList decks READ decks NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool more READ more NOTIFY changed)
    // The grid shows (else the note).
    Q_PROPERTY(bool showsGrid READ showsGrid NOTIFY changed)
    // The note's key when the grid does not show.
    Q_PROPERTY(QString noteKey READ noteKey NOTIFY changed)
public:
    static constexpr int kSearchDelayMs = 400;
    static constexpr double kLoadMoreDistance = 600;

    explicit PublicDecksGridModel(QObject* parent = nullptr);

    QString search() const { return search_; }
    int pageCount() const { return pageCount_; }
    QVariantList decks() const { return decks_; }
    bool loading() const { return loading_; }
    bool more() const { return more_; }
    bool showsGrid() const { return !decks_.isEmpty() || loading_; }
    QString noteKey() const;

    Q_INVOKABLE void setQuery(const QString& text);
    // `endBelowScreen`: the grid's bottom edge minus the screen's bottom, in points.
    Q_INVOKABLE void checkLoadMore(double endBelowScreen, bool laidOut = true);
    // Opens the deck's preview by its code.
    Q_INVOKABLE void openDeck(int index);
    // Every page anew (pull to refresh, a change of course).
    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    void applySearch();
    void rewatch();
    void read();

    QString query_;
    QString search_;
    int pageCount_ = 1;
    std::unique_ptr<DebounceTimer> timer_;
    std::vector<FamilySubscription> subscriptions_;
    std::vector<PublicDeck> deckRecords_;
    QVariantList decks_;
    bool loading_ = false;
    bool more_ = false;
    bool rewatching_ = false;
    bool reading_ = false;
    bool readAgain_ = false;
};

}  // namespace tavirol
