#pragma once
// What an answer can change in a term, kept by the lesson engine for undo and roll-back,
// and the details of one answer that the lesson record stores.
#include "base/time/instant.h"
#include "shared/managers/repetition_word_card_type.h"
#include "shared/models/word_isar.h"

#include <cstdint>
#include <optional>

namespace tavirol {

struct WordProgressSnapshot {
    std::int64_t id = kUnsavedRecordId;
    QString repetitions;
    Instant lastRepetitionDate;
    Instant nextRepetitionDate;
    std::optional<double> memoryStability;
    std::optional<double> memoryDifficulty;

    bool operator==(const WordProgressSnapshot&) const = default;

    static WordProgressSnapshot fromWord(const WordIsar& w) {
        return {w.id, w.repetitions, w.lastRepetitionDate, w.nextRepetitionDate, w.memoryStability,
                w.memoryDifficulty};
    }
    // Writes the five values back into the term, in memory only.
    void restore(WordIsar& w) const {
        w.repetitions = repetitions;
        w.lastRepetitionDate = lastRepetitionDate;
        w.nextRepetitionDate = nextRepetitionDate;
        w.memoryStability = memoryStability;
        w.memoryDifficulty = memoryDifficulty;
    }
};

// One answer as the lesson record keeps it.
struct AnswerDetails {
    Instant answeredAt;
    RepetitionWordCardType cardType = RepetitionWordCardType::originFirst;
    std::optional<std::int64_t> responseMs;
    bool notScheduled = false;  // the answer does not count for the term's schedule

    bool operator==(const AnswerDetails&) const = default;

    static constexpr std::int64_t kMaxResponseMicros = 300LL * Instant::kMicrosPerSecond;

    // Whole milliseconds from start to end; none without a start, for a negative span or
    // for one longer than 300 seconds.
    static std::optional<std::int64_t> responseMsBetween(std::optional<Instant> start, Instant end) {
        if (!start) return std::nullopt;
        const std::int64_t us = end.micros - start->micros;
        if (us < 0 || us > kMaxResponseMicros) return std::nullopt;
        return us / Instant::kMicrosPerMilli;
    }
};

}  // namespace tavirol
