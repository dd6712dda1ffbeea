#pragma once
// How well a saved term is remembered now, and how the memory bar and the answer history
// show it. Pure functions of the term's dates, its FSRS stability and the present time.
//
// The bar drains over days to millennia (FSRS-6 defaults give millions of days for a strong
// memory), far beyond what an animation's duration holds, so the bar is recomputed from the
// clock: fillAt() gives the linear fall from R at the start to 0 at the end of the drain.
#include "base/time/instant.h"
#include "shared/models/term_repetition.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

struct TermMemoryInputs {
    Instant lastReview;
    Instant nextReview;
    std::optional<double> memoryStability;  // FSRS stability in days; none: standard curve
    bool isNew = false;                     // no answer yet
    bool learned = false;

    bool operator==(const TermMemoryInputs&) const = default;
};

struct MemoryBucket {
    QString labelKey;  // a translation key, or the fixed text "Learned"
    bool translated = true;
    QColor barColor;
    QColor textColor;
    QString icon;  // an icon member name

    bool operator==(const MemoryBucket&) const = default;
};

struct RelativeLabel {
    QString key;
    std::optional<std::int64_t> argument;

    bool operator==(const RelativeLabel&) const = default;
};

namespace TermMemory {

inline const QColor kTrackColor{0xF2, 0xF1, 0xE4};

// R now: none for a new term; the standard curve without a stability; FSRS-6 default
// recall of the stability after (whole minutes since the last review) / 1440 days.
std::optional<double> retention(const TermMemoryInputs& in, Instant now);
// Milliseconds until the bar is empty: the standard curve's remaining span (whole seconds,
// never negative); with a stability, (intervalDays(S, 0.1) - elapsed days) in whole minutes,
// at least one minute.
std::int64_t drainMillis(const TermMemoryInputs& in, Instant now);

// The bar's fill `elapsedMillis` after it started at `start` draining over `drainMs`.
double fillAt(double start, std::int64_t drainMs, std::int64_t elapsedMillis);

// Label, colours and icon for the bar's value (none: a new term); each bound is inclusive.
MemoryBucket bucketOf(std::optional<double> value, bool learned);

// The relative label of a span until the next review.
RelativeLabel relativeLabel(std::int64_t micros);

// The next-review line: none when not shown or for a new term; "nextReviewNow" when the
// review is due; else "nextReviewInAt" with the relative label and the date and time texts.
struct NextReviewLine {
    QString key;
    RelativeLabel relative;  // only with "nextReviewInAt"
    bool operator==(const NextReviewLine&) const = default;
};
std::optional<NextReviewLine> nextReviewLine(const TermMemoryInputs& in, bool show, Instant now);

}  // namespace TermMemory

// One dot of the answer history and the count chips under it.
struct HistoryDot {
    QColor fill;      // transparent for a learned mark
    bool check = false;

    bool operator==(const HistoryDot&) const = default;
};

struct HistoryChip {
    QString key;
    std::int64_t count = 0;
    QColor textColor;
    QColor fillColor;

    bool operator==(const HistoryChip&) const = default;
};

namespace TermHistory {
std::vector<HistoryDot> dots(const std::vector<TermRepetition>& answers);
// remember (with match pairs), almost, learn again, marked as learned: those above 0.
std::vector<HistoryChip> chips(const std::vector<TermRepetition>& answers);
}  // namespace TermHistory

}  // namespace tavirol
