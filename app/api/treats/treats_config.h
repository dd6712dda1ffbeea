#pragma once
// The reward configuration: amounts per rule, the three reward ladders, and the switches
// that turn treats and streak freezes on. Read from remote configuration and from the
// backend's treats summary; every value has a built-in default.
#include "api/api_json.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavirol {

// One step of a reward ladder: the level reached at `threshold` pays `amount`.
struct TreatsLadderStep {
    std::int64_t threshold = 0;
    std::int64_t amount = 0;
    Json toJson() const;
    bool operator==(const TreatsLadderStep&) const = default;
};

struct TreatsLadders {
    std::vector<TreatsLadderStep> streak;
    std::vector<TreatsLadderStep> wordsMastered;
    std::vector<TreatsLadderStep> lessonsFinished;

    static TreatsLadders builtIn();
    // Takes each ladder that passes its test (non-empty, thresholds >= 1 strictly rising,
    // amounts >= 0); any other ladder is the built-in one. Never fails.
    static TreatsLadders fromJson(const Json& value);
    // {"streak": [...], "words_mastered": [...], "lessons_finished": [...]}.
    Json toJson() const;
    // The ladders keyed by their level rule names, in the order streak, words mastered,
    // lessons finished (the order of level keys and ladder views).
    std::vector<std::pair<QString, const std::vector<TreatsLadderStep>*>> byRule() const;
    bool operator==(const TreatsLadders&) const = default;
};

struct TreatsAmounts {
    std::int64_t answer = 1;
    std::int64_t objectiveCorrect = 1;
    std::int64_t packFinished = 10;
    std::int64_t dailyStudy = 10;
    std::int64_t dailyStudyMinAnswers = 5;
    std::int64_t studyDailyCap = 150;
    std::int64_t onboardingDone = 25;
    std::int64_t placementDone = 10;
    std::int64_t accountCreated = 20;
    std::int64_t reminderOn = 20;
    std::int64_t backfillPerMasteredWord = 2;
    std::int64_t backfillPerCompletedSession = 1;
    std::int64_t backfillMin = 50;
    std::int64_t backfillMax = 1500;
    TreatsLadders ladders = TreatsLadders::builtIn();

    static TreatsAmounts builtIn() { return TreatsAmounts{}; }
    // Each amount that is a number >= 0 (its integer part), else its default. Never fails.
    static TreatsAmounts fromJson(const Json& value);
    // Every amount key and "ladders"; fromJson reads it back to equal amounts.
    Json toJson() const;
    bool operator==(const TreatsAmounts&) const = default;
};

struct TreatsConfig {
    bool enabled = false;
    bool openToTesters = true;  // "testers": treats are on for tester devices while off
    bool streakFreezeEnabled = true;
    TreatsAmounts amounts;

    static TreatsConfig builtIn() { return TreatsConfig{}; }
    // "enabled" on only when exactly true; "testers" and "streak_freeze_enabled" on unless
    // exactly false; "amounts" when an object. Never fails.
    static TreatsConfig fromJson(const Json& value);
    // The copy with treats switched on and everything else kept (the tester rule).
    TreatsConfig copyWith() const;
    bool operator==(const TreatsConfig&) const = default;
};

}  // namespace tavirol
