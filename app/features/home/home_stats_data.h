#pragma once
// The numbers behind the home statistics and their days sheet:
// - DeckStats: the memory breakdown of the deck, its toughest terms and the terms due now.
//   A deck of 2,000 terms or more is counted in a worker that gets only each term's history
//   and two review times in whole milliseconds, and answers with indexes into the deck.
// - SessionStats: one PeriodStats per StatsPeriod (7 days, 30 days, 12 months), the studied
//   days and the month goal, from the lesson records.
// - StatsCardsShown: which optional cards have data.
// - The learning-time text, the narrow weekday letter, and the word list opened in a
//   temporary sort order.
#include "base/time/instant.h"
#include "shared/components/stats/stats_kit.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/onboarding_data.h"
#include "shared/models/user_preference.h"
#include "shared/models/word_isar_sort_by.h"
#include "shared/services/learning_stats_calculations.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// A tough term of the deck: the deck's own term object and its number of misses.
struct DeckToughWord {
    WordRef word;
    std::int64_t mistakes = 0;
    bool operator==(const DeckToughWord&) const = default;
};

// What crosses to the worker: per deck term, in deck order, its answer history and its
// last and next review times in whole milliseconds (rounded down); and now in milliseconds.
struct DeckFactsInput {
    struct Term {
        QString history;
        std::int64_t lastReviewMs = 0;
        std::int64_t nextReviewMs = 0;
    };
    std::vector<Term> terms;
    std::int64_t nowMs = 0;
};

// What comes back: deck indexes of the due terms (in deck order) and of the toughest terms
// (toughest first) with their misses, and the memory breakdown.
struct DeckFactsOutput {
    std::vector<std::size_t> due;
    MemoryBreakdown memory;
    std::vector<std::pair<std::size_t, std::int64_t>> toughest;
    bool operator==(const DeckFactsOutput&) const = default;
};

// The worker's entry: shares nothing with the caller.
DeckFactsOutput countDeckFacts(const DeckFactsInput& input);

struct DeckStats {
    static constexpr std::size_t kWorkerThreshold = 2000;
    static constexpr std::size_t kMaxToughest = 4;

    MemoryBreakdown memory;
    std::vector<DeckToughWord> toughest;  // at most 4, toughest first
    std::vector<WordRef> due;             // in deck order

    // Both paths compare review times with `now` taken in whole milliseconds, so the worker
    // (which only sees milliseconds) and the calling thread give the same answer.
    static DeckStats of(const std::vector<WordRef>& deck, Instant now);
    // Below 2,000 terms `of` on the calling thread, else the worker.
    static QCoro::Task<DeckStats> count(std::vector<WordRef> deck, Instant now);

    // The worker's input for a deck, and its answer mapped back onto that deck.
    static DeckFactsInput transferInput(const std::vector<WordRef>& deck, Instant now);
    static DeckStats fromFacts(const std::vector<WordRef>& deck, const DeckFactsOutput& facts);

    bool operator==(const DeckStats&) const = default;
};

// The steps of one range, oldest first.
struct PeriodStats {
    using Duration = LearningStatsCalculations::Duration;

    StatsPeriod period = StatsPeriod::week;
    // Week and month: each of the last 7 or 30 days, today last. Year: the first day of each
    // of the last 12 months, the current month last.
    std::vector<QDate> stepDates;
    RememberedTally periodTally;
    std::vector<RememberedTally> stepTallies;
    Duration periodTime{0};
    std::vector<Duration> stepTimes;

    bool operator==(const PeriodStats&) const = default;
};

struct SessionStats {
    std::map<StatsPeriod, PeriodStats> periods;  // always week, month and year
    std::int64_t studiedDays = 0;
    std::optional<MonthGoal> monthGoal;  // none without a daily learning-time goal

    const PeriodStats& period(StatsPeriod p) const { return periods.at(p); }
    const PeriodStats& lastWeek() const { return period(StatsPeriod::week); }

    static SessionStats of(const LearningStatsCalculations::Lessons& records, std::optional<std::int64_t> monthTarget,
                           Instant now);
    // 200, 400 or 600 words a month; none without a goal.
    static std::optional<std::int64_t> monthTargetOf(std::optional<LearningTime> goal);
};

struct StatsCardsShown {
    bool lastWeekRemembered = false;
    bool toughest = false;
    bool twoStudiedDays = false;

    static StatsCardsShown of(const SessionStats* session, const DeckStats* deck);
    int missing() const;
    bool fillIn() const { return missing() >= 2; }
    bool operator==(const StatsCardsShown&) const = default;
};

// The tough terms a lesson can practise now (learned terms drop out; in the spaced-repetition
// mode only those due; only those with a text to show), in toughest order.
std::vector<WordRef> practicableToughWords(const DeckStats* deck, FlashcardLearningDeckFillingMode mode);

// The learning-time text of whole minutes: "home_page.stats.time_minutes" below an hour, the
// hours alone when no minutes remain or from 10 hours on, else hours and minutes.
QString formatLearningTime(std::int64_t minutes);
// The minutes of a duration, rounded up.
std::int64_t wholeMinutes(LearningStatsCalculations::Duration d);
// The narrow weekday pattern "EEEEE" of the locale applied to the date (the default locale
// when the locale has none).
QString weekdayLetter(QDate date, const QString& localeTag);

// Opens a screen with a temporary value (a sort order) and puts the previous value back
// afterwards, but only when the value is still the temporary one: a change the user made
// meanwhile stays. A failure of `open` is passed on after the restore.
QCoro::Task<void> openWithTemporarySort(std::function<WordIsarSortBy()> read, std::function<QCoro::Task<void>()> open,
                                        std::function<void(WordIsarSortBy)> apply, WordIsarSortBy value);

}  // namespace tavirol
