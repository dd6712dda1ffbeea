/*
 * Turns the deck and the lesson records into the figures behind the home statistics, keeping no
 * state between calls. Deck counting goes through one template that is fed either from the live
 * terms or from a copied input on a worker thread. Both routes yield indexes that are mapped back
 * to terms afterwards, so the deck must keep its order in between. Lesson figures come from a
 * single walk over the records that adds each answered lesson to its day and month steps. The
 * remaining functions derive cards, practice words and texts from such results, or wrap a screen
 * in a temporary sort order.
 */
#include "features/home/home_stats_data.h"

#include "services/i18n/i18n_service.h"
#include "services/i18n/localized_dates.h"
#include "shared/extensions/date_time_x.h"
#include "shared/managers/learning_manager_helper.h"

#include <QCoroFuture>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

namespace tavirol {

namespace {

// One pass over the history: empty, learned ("9" anywhere), the number of misses ("0").
struct HistoryScan {
    bool empty = true;
    bool learned = false;
    std::int64_t misses = 0;
};

HistoryScan scan(const QString& history) {
    HistoryScan s;
    s.empty = history.isEmpty();
    for (const QChar c : history) {
        // Other characters change nothing: "0100" gives three misses and not learned, while "0190"
        // gives two misses and learned.
        if (c == QLatin1Char('9')) s.learned = true;
        else if (c == QLatin1Char('0')) ++s.misses;
    }
    return s;
}

// Carries the sort keys next to the deck index, so ordering never has to go back to the terms.
struct ToughCandidate {
    std::size_t index = 0;
    std::int64_t misses = 0;
    std::int64_t lastReviewMs = 0;
};

// The counting rules both paths share. `at(i)` gives (history, last review ms, next
// review ms) of the i-th term; due means a next review strictly before now.
template <class At>
DeckFactsOutput countFacts(std::size_t n, At at, std::int64_t nowMs) {
    DeckFactsOutput out;
    std::vector<ToughCandidate> tough;
    for (std::size_t i = 0; i < n; ++i) {
        // The history arrives as a pointer into the caller's data, which avoids a copy but
        // requires that data to stay put during the step.
        const auto [history, lastMs, nextMs] = at(i);
        const HistoryScan s = scan(*history);
        // The three groups exclude each other and add up to n. Due and tough terms are drawn only
        // from those in progress, so a fresh or learned term is never due, whatever its next
        // review time says.
        if (s.empty) {
            ++out.memory.fresh;
            continue;
        }
        if (s.learned) {
            ++out.memory.learned;
            continue;
        }
        ++out.memory.inProgress;
        if (nextMs < nowMs) {
            ++out.memory.due;
            out.due.push_back(i);
        }
        // A single miss is not enough to be tough.
        if (s.misses >= 2) tough.push_back({i, s.misses, lastMs});
    }
    // Most misses first; equal misses by the latest review; then deck order.
    const auto before = [](const ToughCandidate& a, const ToughCandidate& b) {
        // For example, candidates with (misses, last review) of (3, 100), (3, 200) and (5, 50)
        // come out as (5, 50), (3, 200), (3, 100).
        if (a.misses != b.misses) return a.misses > b.misses;
        if (a.lastReviewMs != b.lastReviewMs) return a.lastReviewMs > b.lastReviewMs;
        // Indexes are unique, so no two candidates tie. That matters because partial_sort is not
        // stable and could otherwise order equal ones either way.
        return a.index < b.index;
    };
    // With fewer candidates than the maximum, the middle iterator of the sort must not pass the
    // end.
    const std::size_t keep = std::min(tough.size(), DeckStats::kMaxToughest);
    std::partial_sort(tough.begin(), tough.begin() + std::ptrdiff_t(keep), tough.end(), before);
    for (std::size_t k = 0; k < keep; ++k) out.toughest.emplace_back(tough[k].index, tough[k].misses);
    return out;
}

}  // namespace

DeckFactsOutput countDeckFacts(const DeckFactsInput& input) {
    return countFacts(
        input.terms.size(),
        [&](std::size_t i) {
            const auto& t = input.terms[i];
            return std::tuple(&t.history, t.lastReviewMs, t.nextReviewMs);
        },
        input.nowMs);
}

DeckStats DeckStats::fromFacts(const std::vector<WordRef>& deck, const DeckFactsOutput& facts) {
    DeckStats stats;
    stats.memory = facts.memory;
    stats.due.reserve(facts.due.size());
    // The facts must stem from this same deck in the same order. at() throws on an index past the
    // end, but a reordered deck would silently yield the wrong terms.
    for (const std::size_t i : facts.due) stats.due.push_back(deck.at(i));
    for (const auto& [i, misses] : facts.toughest) stats.toughest.push_back({deck.at(i), misses});
    return stats;
}

DeckStats DeckStats::of(const std::vector<WordRef>& deck, Instant now) {
    // Milliseconds on both paths: with now a whole millisecond, "next (in µs) < now" and
    // "next rounded down to ms < now in ms" are the same test.
    const auto facts = countFacts(
        deck.size(),
        [&](std::size_t i) {
            // Each entry is dereferenced, so the deck may not contain null references.
            const WordIsar& w = *deck[i];
            return std::tuple(&w.repetitions, w.lastRepetitionDate.millis(), w.nextRepetitionDate.millis());
        },
        now.millis());
    return fromFacts(deck, facts);
}

DeckFactsInput DeckStats::transferInput(const std::vector<WordRef>& deck, Instant now) {
    // Built on the calling thread before the worker starts, so the worker never touches the term
    // objects and later edits to them do not reach a running count.
    DeckFactsInput input;
    input.nowMs = now.millis();
    input.terms.reserve(deck.size());
    for (const WordRef& w : deck)
        input.terms.push_back({w->repetitions, w->lastRepetitionDate.millis(), w->nextRepetitionDate.millis()});
    return input;
}

QCoro::Task<DeckStats> DeckStats::count(std::vector<WordRef> deck, Instant now) {
    // A small deck finishes without suspending, so its result is ready as soon as the call
    // returns.
    if (deck.size() < kWorkerThreshold) co_return of(deck, now);
    auto future = QtConcurrent::run([input = transferInput(deck, now)] { return countDeckFacts(input); });
    const DeckFactsOutput facts = co_await future;
    // The deck was taken by value and lives in the coroutine frame, so the worker's indexes still
    // fit it even if the caller's list changed during the wait.
    DeckStats stats = fromFacts(deck, facts);
    co_return stats;
}

namespace {

// C++ division truncates towards zero, which would put times just before 1970 on the wrong day.
// For a = -1 and b = 86,400,000 the quotient is 0, the remainder is nonzero and the signs differ,
// so the result is -1. b must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Numbers months without gaps across years: December 2023 is 24287 and January 2024 is 24288, so
// subtracting two values gives the months between them.
std::int64_t monthNumber(QDate date) { return std::int64_t(date.year()) * 12 + date.month() - 1; }

// A period with its step dates and zero figures.
PeriodStats emptyPeriod(StatsPeriod period, QDate today) {
    const int n = count(period);
    PeriodStats p;
    p.period = period;
    p.stepDates.reserve(std::size_t(n));
    for (int k = n - 1; k >= 0; --k) {
        // Counting back from the first of the month keeps each step on a first, where a start on
        // the 31st would be clamped in shorter months.
        p.stepDates.push_back(period == StatsPeriod::year ? QDate(today.year(), today.month(), 1).addMonths(-k)
                                                          : today.addDays(-k));
    }
    // Dates, tallies and times share one index per step, so the three lists must keep the same
    // length.
    p.stepTallies.resize(std::size_t(n));
    p.stepTimes.resize(std::size_t(n), PeriodStats::Duration{0});
    return p;
}

void addToStep(PeriodStats& p, std::int64_t step, const RememberedTally& tally, PeriodStats::Duration time) {
    // Callers rely on steps outside the range being dropped. A lesson from ten days ago has step
    // -4 in the 7-day range and is ignored there, yet lands on step 19 of the 30-day range.
    if (step < 0 || step >= std::int64_t(p.stepTallies.size())) return;
    RememberedTally& t = p.stepTallies[std::size_t(step)];
    t.terms += tally.terms;
    t.score += tally.score;  // halves and wholes: exact in any order
    p.periodTally.terms += tally.terms;
    p.periodTally.score += tally.score;
    p.stepTimes[std::size_t(step)] += time;
    p.periodTime += time;
}

}  // namespace

SessionStats SessionStats::of(const LearningStatsCalculations::Lessons& records, std::optional<std::int64_t> monthTarget,
                              Instant now) {
    using C = LearningStatsCalculations;
    constexpr std::int64_t kMillisPerDay = 86'400'000;
    constexpr std::int64_t kJulianDayOfEpoch = 2'440'588;  // 1970-01-01

    // One walk over the records. Each answered lesson is placed once: its day and month at
    // its own clock pick its step in each period; its tally and time are read only when it
    // falls in a step. The month goal's words per day need only this month's lessons (a
    // day's count depends on that day's lessons alone).
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate todayDate = now.toLocal().date();
    const std::int64_t today = DateTimeX::calendarDayNumber(now);
    const std::int64_t thisMonth = monthNumber(todayDate);
    const std::int64_t firstOfMonth =
        DateTimeX::calendarDayNumber(QDateTime(QDate(todayDate.year(), todayDate.month(), 1), QTime(12, 0), QTimeZone::utc()));

    SessionStats s;
    for (const StatsPeriod p : {StatsPeriod::week, StatsPeriod::month, StatsPeriod::year})
        s.periods.emplace(p, emptyPeriod(p, todayDate));
    // References to map elements stay valid here, as nothing is inserted or erased after this
    // point.
    PeriodStats& week = s.periods.at(StatsPeriod::week);
    PeriodStats& month = s.periods.at(StatsPeriod::month);
    PeriodStats& year = s.periods.at(StatsPeriod::year);
    // The + 1 makes today part of the range: with 7 days the first is today - 6, and today becomes
    // step 6, the last one.
    const std::int64_t firstWeekDay = today - count(StatsPeriod::week) + 1;
    const std::int64_t firstMonthDay = today - count(StatsPeriod::month) + 1;
    const std::int64_t firstMonth = thisMonth - count(StatsPeriod::year) + 1;

    std::vector<std::int64_t> days;
    days.reserve(records.size());
    std::vector<std::pair<std::int64_t, const FlashcardsSession*>> thisMonthsLessons;
    for (const auto& l : records) {
        // Unanswered lessons count nowhere, not even as a studied day.
        if (!C::isAnswered(l)) continue;
        const std::int64_t offsetMs = C::offsetSecondsOf(l, zone) * 1000;
        const std::int64_t startMs = l.sessionStartedAt.millis();
        // The offset is added before dividing, so the lesson's own midnight separates the days. A
        // start at 23:30 UTC on 1970-01-01 with an offset of one hour is 84,600,000 + 3,600,000 =
        // 88,200,000 ms, which falls on day 1 instead of day 0.
        const std::int64_t day = floorDiv(startMs + offsetMs, kMillisPerDay);
        // Recorded before the range checks, so studied days cover the whole history and not just
        // the last year.
        days.push_back(day);
        // Keeps pointers into the records, which must therefore stay unchanged until the goal is
        // computed below.
        if (monthTarget && day >= firstOfMonth && day <= today) thisMonthsLessons.emplace_back(day, &l);

        // Months go by the start to the second, as the lesson's local start time reads.
        const std::int64_t secondDay = floorDiv(startMs / 1000 * 1000 + offsetMs, kMillisPerDay);
        // In March 2024 the first month is April 2023 (24279), so a lesson from January 2024
        // (24288) gets step 9.
        const std::int64_t monthStep = monthNumber(QDate::fromJulianDay(secondDay + kJulianDayOfEpoch)) - firstMonth;
        // The 30 days include the 7 of the week, so one check serves both; addToStep sorts out
        // which days are too old for the week.
        const bool inDays = day >= firstMonthDay && day <= today;
        const bool inMonths = monthStep >= 0 && monthStep < count(StatsPeriod::year);
        if (!inDays && !inMonths) continue;

        const RememberedTally tally = C::lessonTally(l);
        const PeriodStats::Duration time = C::lessonTime(l);
        if (inDays) {
            addToStep(week, day - firstWeekDay, tally, time);
            addToStep(month, day - firstMonthDay, tally, time);
        }
        if (inMonths) addToStep(year, monthStep, tally, time);
    }

    // unique only removes neighbouring duplicates, hence the sort: days 5, 3, 5 become 3, 5, 5 and
    // count as 2.
    std::sort(days.begin(), days.end());
    s.studiedDays = std::unique(days.begin(), days.end()) - days.begin();
    if (monthTarget) {
        // Brings the lessons into day order, while those of the same day keep the order of the
        // records.
        std::stable_sort(thisMonthsLessons.begin(), thisMonthsLessons.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        s.monthGoal = C::monthGoal(C::wordsByDayInOrder(thisMonthsLessons), *monthTarget, now);
    }
    return s;
}

std::optional<std::int64_t> SessionStats::monthTargetOf(std::optional<LearningTime> goal) {
    if (!goal) return std::nullopt;
    switch (*goal) {
    case LearningTime::fiveMinsDaily: return 200;
    case LearningTime::tenMinsDaily: return 400;
    case LearningTime::fifteenMinsOrMore: return 600;
    }
    // Reached only when the goal holds a value that the switch does not list.
    return std::nullopt;
}

// Either pointer may be null, which reads as having no data for its cards. With both null, all
// three cards are missing.
StatsCardsShown StatsCardsShown::of(const SessionStats* session, const DeckStats* deck) {
    StatsCardsShown s;
    s.lastWeekRemembered = session && session->lastWeek().periodTally.percent().has_value();
    s.toughest = deck && !deck->toughest.empty();
    s.twoStudiedDays = (session ? session->studiedDays : 0) >= 2;
    return s;
}

int StatsCardsShown::missing() const {
    return int(!lastWeekRemembered) + int(!toughest) + int(!twoStudiedDays);
}

std::vector<WordRef> practicableToughWords(const DeckStats* deck, FlashcardLearningDeckFillingMode mode) {
    if (!deck || deck->toughest.empty()) return {};
    std::vector<WordRef> words;
    for (const auto& t : deck->toughest) words.push_back(t.word);
    // No limit keeps the given order.
    return LearningManagerHelper::prepareWordsByMode(words, mode, 0);
}

QString formatLearningTime(std::int64_t minutes) {
    const auto& i18n = i18nServicePod();
    // 59 shows minutes only, 120 shows 2 hours, 125 shows 2 hours 5 minutes, and 605 shows 10
    // hours with the 5 minutes left out.
    if (minutes < 60) return i18n.translate(QStringLiteral("home_page.stats.time_minutes"), {QString::number(minutes)});
    const std::int64_t h = minutes / 60;
    const std::int64_t r = minutes % 60;
    if (r == 0 || h >= 10) return i18n.translate(QStringLiteral("home_page.stats.time_hours"), {QString::number(h)});
    return i18n.translate(QStringLiteral("home_page.stats.time_hours_minutes"), {QString::number(h), QString::number(r)});
}

std::int64_t wholeMinutes(LearningStatsCalculations::Duration d) { return LearningStatsCalculations::learningMinutes(d); }

QString weekdayLetter(QDate date, const QString& localeTag) {
    return LocalizedDates::formatPattern(date, QStringLiteral("EEEEE"), localeTag);
}

QCoro::Task<void> openWithTemporarySort(std::function<WordIsarSortBy()> read, std::function<QCoro::Task<void>()> open,
                                        std::function<void(WordIsarSortBy)> apply, WordIsarSortBy value) {
    // Must be read before apply, or the temporary value itself would be remembered as the previous
    // one.
    const WordIsarSortBy previous = read();
    apply(value);
    // The failure is held back so that the restore below runs on success and failure alike.
    std::exception_ptr failure;
    try {
        auto opening = open();
        co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    // A different current value means it was changed while the screen was open, and that choice
    // wins. When the previous value equals the temporary one there is nothing to restore.
    if (read() == value && previous != value) apply(previous);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tavirol
