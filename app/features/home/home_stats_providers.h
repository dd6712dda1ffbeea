#pragma once
// What the home statistics follow, and the values they derive from it:
// - HomeStatsInputs: the deck and its loaded flag, the word-list sort order, the lesson
//   records, the daily learning-time goal, the deck-filling mode and the current streak.
//   By default the term store's and the learning engine's services; tests put a fake in
//   homeStatsInputsPod.
// - DeckStatsProvider: DeckStats of the deck, recounted on every new deck list or change of
//   the loaded flag; keeps the previous value while it recounts.
// - SessionStatsProvider: the lesson records, re-read on every new deck list and mapped
//   through SessionStats::of (off the interface thread) with the month target; holds no
//   value while it loads.
// The providers live as long as the view that owns them.
#include "base/di/pod.h"
#include "features/home/home_stats_data.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class HomeStatsInputs : public QObject {
    Q_OBJECT
public:
    virtual std::vector<WordRef> deck() const = 0;
    // Whether the deck holds any term (without a copy of its list where the store allows).
    virtual bool hasDeckTerms() const { return !deck().empty(); }
    virtual bool deckLoaded() const = 0;
    virtual WordIsarSortBy sortBy() const = 0;
    virtual void setSortBy(WordIsarSortBy sort) = 0;
    virtual QCoro::Task<std::vector<FlashcardsSession>> sessions() = 0;
    virtual std::optional<LearningTime> learningGoal() const = 0;
    virtual FlashcardLearningDeckFillingMode fillingMode() const = 0;
    // 0 while loading.
    virtual std::int64_t currentStreak() const = 0;

signals:
    // The store changed (maybe the deck, its flag or the sort).
    void deckChanged();
    void goalChanged();
    void preferencesChanged();
    void streakChanged();
};

extern const Pod<HomeStatsInputs> homeStatsInputsPod;

class DeckStatsProvider : public QObject {
    Q_OBJECT
public:
    explicit DeckStatsProvider(QObject* parent = nullptr);
    ~DeckStatsProvider() override;
    // The latest finished count; none before the first one, while the deck is not loaded,
    // or after a failed count.
    const std::optional<DeckStats>& value() const { return value_; }
    bool failed() const { return failed_; }
    bool counting() const { return counting_; }

signals:
    void changed();

private:
    void follow();
    QCoro::Task<void> recount(std::uint64_t generation, std::vector<WordRef> deck);

    std::shared_ptr<HomeStatsInputs> inputs_;
    std::vector<WordRef> deck_;
    std::optional<bool> loaded_;
    std::optional<DeckStats> value_;
    bool failed_ = false;
    bool counting_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("home_stats")};
};

class SessionStatsProvider : public QObject {
    Q_OBJECT
public:
    explicit SessionStatsProvider(QObject* parent = nullptr);
    ~SessionStatsProvider() override;
    // None while loading or after a failure.
    const std::optional<SessionStats>& value() const { return value_; }
    bool loading() const { return loading_; }
    bool failed() const { return failed_; }

signals:
    void changed();

private:
    void followDeck();
    void reload();
    QCoro::Task<void> load(std::uint64_t generation, bool reread);

    std::shared_ptr<HomeStatsInputs> inputs_;
    std::vector<WordRef> deck_;
    bool seenDeck_ = false;
    std::shared_ptr<const std::vector<FlashcardsSession>> records_;
    std::optional<SessionStats> value_;
    bool loading_ = true;
    bool failed_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("home_stats")};
};

}  // namespace tavirol
