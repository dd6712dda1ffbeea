#pragma once
// MemoryScheduler decides, for one user, whether a term's next review comes from the
// standard curve alone or from the FSRS-6 memory model, and applies one answer to a term.
// Built afresh for every recorded answer; it keeps nothing between answers.
#include "base/time/instant.h"
#include "shared/managers/fsrs_memory.h"
#include "shared/models/term_repetition.h"
#include "shared/models/word_isar.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tavirol {

// The inputs the scheduler is built from, as read from remote configuration and the
// signed-in account.
struct MemorySchedulerInputs {
    QString mode;                               // "scheduler_version"
    std::optional<Json> parameters;  // decoded "fsrs_parameters", if any
    std::int64_t newWordStepMinutes = 0;        // "fsrs_new_word_step_minutes"
    bool isTester = false;
    std::optional<Instant> accountCreatedAt;    // none when nobody is signed in
};

class MemoryScheduler {
public:
    static constexpr double kDesiredRetention = 0.9;
    static constexpr std::chrono::seconds kDefaultNewWordStep{600};

    bool enabled = false;
    FsrsMemory memory;
    double desiredRetention = kDesiredRetention;
    std::optional<std::chrono::seconds> newWordStep = kDefaultNewWordStep;

    bool operator==(const MemoryScheduler&) const = default;

    // Off, default parameters, retention 0.9, a 600-second step.
    static const MemoryScheduler& disabledScheduler();

    // Built from remote configuration, the tester flag and the creation time of the signed-in
    // account (currentUserPod(); none when nobody is signed in). Never throws: any failure
    // gives the disabled scheduler.
    static MemoryScheduler fromRemoteConfig(const QString& userId);
    // The same rules over given inputs.
    static MemoryScheduler fromInputs(const MemorySchedulerInputs& inputs, const QString& userId);

    // Rollout: "fsrs" on; "testers" for testers; "ab" by A/B group for a non-empty user id;
    // "new_learners:<ISO date>" for accounts created at or after that date; else off.
    static bool enabledFor(const QString& mode, std::optional<Instant> accountCreatedAt, bool isTester,
                           const QString& userId);
    // 32-bit FNV-1a over the UTF-16 code units of the id, lowest bit.
    static int abGroupOf(const QString& userId);
    // Negative: no step; 0: 600 seconds; otherwise at least 10 minutes.
    static std::optional<std::chrono::seconds> newWordStepFrom(std::int64_t minutes);

    // Applies one answer: runs applyStandardRule (which must apply the standard operation
    // of the same answer kind to the same term), then, when on, stores the new memory state
    // and replaces the next review time; when off, clears any stored state.
    void recordAnswer(WordIsar& term, TermRepetition kind, const std::function<void()>& applyStandardRule) const;

    // remember, matchPairs, learned -> 3; almost -> 2; dontRemember -> 1.
    static int ratingFor(TermRepetition kind);
    // Whole days (rounded) from one day up; below a day, whole minutes, at least 10.
    std::chrono::seconds waitFor(const MemoryState& state) const;
    // A starting state for a term that has answers but no stored state.
    static MemoryState memoryFromPoints(Instant earlierNext, Instant earlierLast, const QString& earlierHistory);
    // Whole local calendar days from one time to the other; never negative.
    static int calendarDaysBetween(Instant from, Instant to);
};

}  // namespace tavirol
