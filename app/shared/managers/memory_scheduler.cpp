/*
 * Decides when a term is next reviewed, using a memory model of stability and difficulty. A
 * scheduler is built from remote settings, the account and the device, and falls back to the
 * disabled one if that throws. recordAnswer then lets the standard rule run first and replaces its
 * review date with the model's. With the scheduler disabled, the standard rule's date stands and
 * the term's memory values are cleared.
 */
#include "shared/managers/memory_scheduler.h"

#include "base/session/current_user.h"
#include "services/firebase/remote_config.h"
#include "services/logger/logger_service.h"
#include "services/tester/tester_device.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {

// An ISO-8601 date ("2025-01-01", local midnight) or date-time, as lower-cased by the caller.
std::optional<Instant> parseIsoInstant(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // The length check keeps a date-time from being taken for its date alone.
    if (date.isValid() && text.size() == 10) {
        return Instant::fromDateTime(date.startOfDay());
    }
    // Lower-casing turned the separators into "t" and "z"; Qt reads only the capitals.
    if (text.size() > 10 && (text[10] == u't' || text[10] == u' ')) text[10] = u'T';
    if (text.endsWith(u'z')) text[text.size() - 1] = u'Z';
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) return std::nullopt;
    return Instant::fromDateTime(dt);
}

}  // namespace

const MemoryScheduler& MemoryScheduler::disabledScheduler() {
    static const MemoryScheduler kDisabled{};
    return kDisabled;
}

MemoryScheduler MemoryScheduler::fromInputs(const MemorySchedulerInputs& inputs, const QString& userId) {
    MemoryScheduler scheduler;
    scheduler.enabled = enabledFor(inputs.mode, inputs.accountCreatedAt, inputs.isTester, userId);
    std::optional<FsrsMemory::Parameters> params;
    // Refused parameters lead to the model's defaults, not to a disabled scheduler.
    if (inputs.parameters) params = FsrsMemory::validParameters(*inputs.parameters);
    scheduler.memory = params ? FsrsMemory(*params) : FsrsMemory();
    scheduler.newWordStep = newWordStepFrom(inputs.newWordStepMinutes);
    scheduler.desiredRetention = kDesiredRetention;
    return scheduler;
}

MemoryScheduler MemoryScheduler::fromRemoteConfig(const QString& userId) {
    try {
        MemorySchedulerInputs inputs;
        inputs.mode = remoteConfigPod().schedulerVersion();
        inputs.isTester = testerDevicePod().isTester();
        inputs.accountCreatedAt = currentUserPod().createdAt();
        inputs.parameters = remoteConfigPod().fsrsParameters();
        inputs.newWordStepMinutes = remoteConfigPod().fsrsNewWordStepMinutes();
        return fromInputs(inputs, userId);
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("memory_scheduler"))
            .error(QStringLiteral("Failed to build the memory scheduler"), LogError(e));
    } catch (...) {
        DevLogger(QStringLiteral("memory_scheduler"))
            .error(QStringLiteral("Failed to build the memory scheduler"), QStringLiteral("unknown error"));
    }
    return disabledScheduler();
}

bool MemoryScheduler::enabledFor(const QString& rawMode, std::optional<Instant> accountCreatedAt, bool isTester,
                                 const QString& userId) {
    // Case and outer blanks do not matter, and an unknown mode means off. For
    // "new_learners:2025-01-01" an account created exactly at that local midnight is included; an
    // unreadable date or an unknown creation time gives false.
    const QString mode = rawMode.trimmed().toLower();
    if (mode == u"fsrs") return true;
    if (mode == u"testers") return isTester;
    if (mode == u"ab") return !userId.isEmpty() && abGroupOf(userId) == 1;
    static const QString kNewLearners = QStringLiteral("new_learners:");
    if (mode.startsWith(kNewLearners)) {
        const auto from = parseIsoInstant(mode.mid(kNewLearners.size()));
        return from && accountCreatedAt && !(*accountCreatedAt < *from);
    }
    return false;
}

// An FNV-1a hash over the UTF-16 units, so a user stays in the same group with nothing stored. The
// group is the lowest bit: "a" gives 0 and "b" gives 1. Changing the hash would move users between
// groups.
int MemoryScheduler::abGroupOf(const QString& userId) {
    std::uint32_t h = 2166136261u;
    for (QChar c : userId) {
        h ^= static_cast<std::uint32_t>(c.unicode());
        h *= 16777619u;  // wraps modulo 2^32
    }
    return static_cast<int>(h & 1u);
}

// Negative minutes mean no step at all, 0 the default step, and anything else at least 10 minutes:
// 3 becomes 600 seconds.
std::optional<std::chrono::seconds> MemoryScheduler::newWordStepFrom(std::int64_t minutes) {
    if (minutes < 0) return std::nullopt;
    if (minutes == 0) return kDefaultNewWordStep;
    return std::chrono::seconds(std::max<std::int64_t>(minutes, 10) * 60);
}

// Match-pairs answers and learned marks count as a plain remember.
int MemoryScheduler::ratingFor(TermRepetition kind) {
    switch (kind) {
        case TermRepetition::dontRemember: return 1;
        case TermRepetition::almost: return 2;
        case TermRepetition::remember:
        case TermRepetition::matchPairs:
        case TermRepetition::learned: return 3;
    }
    return 3;
}

std::chrono::seconds MemoryScheduler::waitFor(const MemoryState& state) const {
    // Intervals of a day or more are rounded to whole days, so 2.4 gives 2 days. Shorter ones are
    // rounded to minutes with a floor of 10: 0.3 days gives 432 minutes.
    const double days = memory.intervalDays(state.stability, desiredRetention);
    if (days >= 1.0) {
        return std::chrono::seconds(static_cast<std::int64_t>(std::round(days)) * 86400);
    }
    const auto minutes = std::max<std::int64_t>(static_cast<std::int64_t>(std::round(days * 1440.0)), 10);
    return std::chrono::seconds(minutes * 60);
}

// Estimates a memory state for a term that has a history but no stored state. The planned gap
// becomes the stability, so 3 days give 3.0, and the share of misses sets the difficulty: 2 misses
// in 4 answers give 8 before clamping. Learned marks are skipped; with nothing else in the history
// the difficulty is 5. A next date before the last one ends at the minimum stability.
MemoryState MemoryScheduler::memoryFromPoints(Instant earlierNext, Instant earlierLast, const QString& earlierHistory) {
    int answers = 0;
    int misses = 0;
    for (TermRepetition r : TermRepetitions::fromString(earlierHistory)) {
        if (r == TermRepetition::learned) continue;
        ++answers;
        if (r == TermRepetition::dontRemember) ++misses;
    }
    const double missShare = answers == 0 ? 0.2 : static_cast<double>(misses) / answers;
    const std::int64_t wholeMinutes = (earlierNext.micros - earlierLast.micros) / Instant::kMicrosPerMinute;
    const double stability =
        std::clamp(wholeMinutes / 1440.0, FsrsMemory::kMinStability, FsrsMemory::kMaxStability);
    const double difficulty =
        std::clamp((missShare - 0.2) * 10.0 + 5.0, FsrsMemory::kMinDifficulty, FsrsMemory::kMaxDifficulty);
    return MemoryState{stability, difficulty};
}

int MemoryScheduler::calendarDaysBetween(Instant from, Instant to) {
    // Dates taken locally and counted as UTC midnights: daylight-saving changes do not matter.
    const QDate a = from.toLocal().date();
    const QDate b = to.toLocal().date();
    // An answer at 23:50 and one at 00:10 are one day apart; a clock set back gives 0, not a
    // negative count.
    return static_cast<int>(std::max<qint64>(a.daysTo(b), 0));
}

void MemoryScheduler::recordAnswer(WordIsar& term, TermRepetition kind,
                                   const std::function<void()>& applyStandardRule) const {
    // Copied before the standard rule runs, because the rule may change these fields and the model
    // needs their values from before this answer.
    const QString earlierHistory = term.repetitions;
    const Instant earlierLast = term.lastRepetitionDate;
    const Instant earlierNext = term.nextRepetitionDate;
    const std::optional<MemoryState> earlierState = WordIsarX::memoryState(term);

    if (applyStandardRule) applyStandardRule();

    if (!enabled) {
        // Left in place, the old values would miss this answer and mislead the model if it is
        // enabled later.
        term.memoryStability.reset();
        term.memoryDifficulty.reset();
        return;
    }

    const int rating = ratingFor(kind);
    MemoryState next;
    std::optional<std::chrono::seconds> step;
    if (!earlierHistory.isEmpty()) {
        const MemoryState from = earlierState ? *earlierState : memoryFromPoints(earlierNext, earlierLast, earlierHistory);
        // By now lastRepetitionDate must hold the time of this answer, which the standard rule is
        // relied on to set; the review date below is counted from it too.
        next = memory.next(from, rating, calendarDaysBetween(earlierLast, term.lastRepetitionDate));
    } else {
        next = memory.first(rating);
        // The short step is for a first answer that was neither missed nor a learned mark.
        if (rating != 1 && kind != TermRepetition::learned) step = newWordStep;
    }

    auto wait = waitFor(next);
    term.memoryStability = next.stability;
    term.memoryDifficulty = next.difficulty;
    // The step can only shorten the wait: 10 minutes replaces 3 days, but never lengthens a
    // shorter wait.
    if (step && *step < wait) wait = *step;
    term.nextRepetitionDate = term.lastRepetitionDate.addSeconds(wait.count());
}

}  // namespace tavirol
