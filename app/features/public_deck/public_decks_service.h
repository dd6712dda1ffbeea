#pragma once
// PublicDecksService: the browsing state of all public decks of one language pair: the
// decks the user visited first, then pages of 10 of the others that are not the user's own,
// a search that waits 500 ms after the last change, and a reload of the first page 300 s
// after each successful initial load. Logs go to "PublicDecksService".
#include "base/di/pod_family.h"
#include "features/public_deck/public_deck_providers.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/debounce_timer.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>

namespace tavirol {

struct PublicDecksState {
    enum class Decks { loading, data, error };
    Decks decks = Decks::loading;
    PublicDeckList list;  // the decks to show (data)
    QString error;        // the failure (error)
    bool isLoading = true;
    bool hasMoreDecks = true;

    PublicDecksState copyWith(std::optional<PublicDeckList> decks = std::nullopt, std::optional<bool> hasMore = std::nullopt,
                              std::optional<bool> loading = std::nullopt) const;
};

class PublicDecksService : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kReloadDelayMs = 300 * 1000;

    // Starts loading at once, and again after every change of the backend login that leaves
    // the user logged in.
    explicit PublicDecksService(PublicDeckPairKey pair);
    ~PublicDecksService() override;

    const PublicDecksState& state() const { return state_; }
    const PublicDeckPairKey& pair() const { return pair_; }
    const QString& searchText() const { return search_; }
    int offset() const { return offset_; }

    // Loads the next page unless the initial load or another page load runs, or no more decks
    // are expected.
    QCoro::Task<void> loadMoreDecks();
    // Loads the first page for `text` 500 ms after the last call, then logs the search.
    void search(const QString& text);
    // Back to the first page without a search; logs nothing.
    void resetSearch();

signals:
    void stateChanged();

private:
    QCoro::Task<void> initializeDecks();
    QCoro::Task<void> loadInitialDecks();
    QCoro::Task<void> loadVisitedDecks();
    QCoro::Task<void> loadPublicDecks(bool reset = false);
    void setupInvalidationTimer();
    void updateState();
    void setState(PublicDecksState state);
    bool addDeck(const PublicDeckAllInfoModel& deck);

    PublicDeckPairKey pair_;
    QString search_;
    int offset_ = 0;
    // Counts the resets of the pages: the answer of a page asked before the last reset is
    // dropped.
    std::uint64_t pageGeneration_ = 0;
    // The generation of the page load under way, if any.
    std::optional<std::uint64_t> pageInFlight_;
    QSet<QString> visitedIds_;
    // The loaded decks in insertion order, each id once.
    PublicDeckList loaded_;
    QSet<QString> loadedIds_;
    PublicDecksState state_;
    std::unique_ptr<DebounceTimer> searchTimer_;
    std::unique_ptr<DebounceTimer> invalidationTimer_;
    DevLogger log_{QStringLiteral("PublicDecksService")};
};

// The browsing service of a pair, made on first read and kept until invalidated.
extern const PodFamily<PublicDeckPairKey, std::shared_ptr<PublicDecksService>> publicDecksServiceProvider;
// The service of the current course's pair.
std::shared_ptr<PublicDecksService> currentPublicDecksService();

}  // namespace tavirol
