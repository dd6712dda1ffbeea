#include "features/home/home_stats_data.h"

#include "services/i18n/i18n_service.h"
#include "services/i18n/localized_dates.h"
#include "shared/extensions/date_time_x.h"
#include "shared/managers/learning_manager_helper.h"

#include <QCoroFuture>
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
        if (c == QLatin1Char('9')) s.learned = true;
        else if (c == QLatin1Char('0')) ++s.misses;
    }
    return s;
}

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
        const auto [history, lastMs, nextMs] = at(i);
        const HistoryScan s = scan(*history);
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
        if (s.misses >= 2) tough.push_back({i, s.misses, lastMs});
    }
    // Most misses first; equal misses by the latest review; then deck order.
    const auto before = [](const ToughCandidate& a, const ToughCandidate& b) {
        if (a.misses != b.misses) return a.misses > b.misses;
        if (a.lastReviewMs != b.lastReviewMs) return a.lastReviewMs > b.lastReviewMs;
        return a.index < b.index;
    };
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
            const WordIsar& w = *deck[i];
            return std::tuple(&w.repetitions, w.lastRepetitionDate.millis(), w.nextRepetitionDate.millis());
        },
        now.millis());
    return fromFacts(deck, facts);
}

DeckFactsInput DeckStats::transferInput(const std::vector<WordRef>& deck, Instant now) {
    DeckFactsInput input;
    input.nowMs = now.millis();
    input.terms.reserve(deck.size());
    for (const WordRef& w : deck)
        input.terms.push_back({w->repetitions, w->lastRepetitionDate.millis(), w->nextRepetitionDate.millis()});
    return input;
}

QCoro::Task<DeckStats> DeckStats::count(std::vector<WordRef> deck, Instant now) {
    if (deck.size() < kWorkerThreshold) co_return of(deck, now);
    auto future = QtConcurrent::run([input = transferInput(deck, now)] { return countDeckFacts(input); });
    const DeckFactsOutput facts = co_await future;
    DeckStats stats = fromFacts(deck, facts);
    co_return stats;
}

PeriodStats PeriodStats::of(const LearningStatsCalculations::Lessons& answered, Instant now, StatsPeriod period) {
    using C = LearningStatsCalculations;
    const int n = count(period);
    PeriodStats p;
    p.period = period;
    const std::vector<C::Lessons> buckets = period == StatsPeriod::year
                                                ? C::splitByMonths(answered, n, now)
                                                : C::splitByDates(C::inLastDays(answered, n, now), n, n, now);
    const QDate today = now.toLocal().date();
    p.stepDates.reserve(std::size_t(n));
    for (int k = n - 1; k >= 0; --k) {
        p.stepDates.push_back(period == StatsPeriod::year ? QDate(today.year(), today.month(), 1).addMonths(-k)
                                                          : today.addDays(-k));
    }
    for (const auto& bucket : buckets) {
        const RememberedTally t = C::rememberedTally(bucket);
        p.stepTallies.push_back(t);
        p.periodTally.score += t.score;
        p.periodTally.terms += t.terms;
        const auto time = C::learningTime(bucket);
        p.stepTimes.push_back(time);
        p.periodTime += time;
    }
    return p;
}

SessionStats SessionStats::of(const LearningStatsCalculations::Lessons& records, std::optional<std::int64_t> monthTarget,
                              Instant now) {
    using C = LearningStatsCalculations;
    // Every calculation below skips records without answers.
    SessionStats s;
    const auto byDay = C::wordsByDay(records);
    // Only lessons started in the last 13 months (or 32 days) can fall in a step: the
    // calendar work runs on those alone. The margin covers any stored clock offset.
    const auto since = [&](std::int64_t days) {
        const Instant from = now.addDays(-days);
        C::Lessons out;
        for (const auto& l : records)
            if (C::isAnswered(l) && l.sessionStartedAt >= from) out.push_back(l);
        return out;
    };
    const C::Lessons lastYear = since(400);
    const C::Lessons lastMonth = since(32);
    for (const StatsPeriod p : {StatsPeriod::week, StatsPeriod::month, StatsPeriod::year})
        s.periods.emplace(p, PeriodStats::of(p == StatsPeriod::year ? lastYear : lastMonth, now, p));
    s.studiedDays = std::int64_t(byDay.size());
    if (monthTarget) s.monthGoal = C::monthGoal(byDay, *monthTarget, now);
    return s;
}

std::optional<std::int64_t> SessionStats::monthTargetOf(std::optional<LearningTime> goal) {
    if (!goal) return std::nullopt;
    switch (*goal) {
    case LearningTime::fiveMinsDaily: return 200;
    case LearningTime::tenMinsDaily: return 400;
    case LearningTime::fifteenMinsOrMore: return 600;
    }
    return std::nullopt;
}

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
    const WordIsarSortBy previous = read();
    apply(value);
    std::exception_ptr failure;
    try {
        auto opening = open();
        co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    if (read() == value && previous != value) apply(previous);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tavirol
