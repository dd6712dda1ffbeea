/*
 * Computes how much of a term is still remembered, how long that takes to drain to nothing, and
 * the colours and labels that show it. retention() gives the value at one moment and drainMillis()
 * the time left from that same moment; fillAt() then draws a straight line between them, and
 * bucketOf() picks the look for a point on it. The history functions turn a list of answers into
 * dots and counted chips. Apart from a constant model and a constant table, each built on first
 * use, no state is kept.
 */
#include "features/term_view/term_memory.h"

#include "shared/managers/fsrs_memory.h"

#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {

const FsrsMemory& defaultModel() {
    static const FsrsMemory model;  // the published FSRS-6 weights, never the user's
    return model;
}

double elapsedDays(const TermMemoryInputs& in, Instant now) {
    // Integer division drops the started minute: 90 seconds count as 1 minute, and 36 hours give
    // 2160 / 1440 = 1.5 days.
    const std::int64_t minutes = (now.micros - in.lastReview.micros) / Instant::kMicrosPerMinute;
    return static_cast<double>(minutes) / 1440.0;
}

// The standard curve: T = 4 x the review interval, E = now - last, whole seconds.
std::int64_t totalSeconds(const TermMemoryInputs& in) {
    // The interval is cut to whole seconds before it is multiplied. It turns negative when the
    // next review lies before the last one, which the callers have to handle.
    return 4 * ((in.nextReview.micros - in.lastReview.micros) / Instant::kMicrosPerSecond);
}
std::int64_t elapsedSeconds(const TermMemoryInputs& in, Instant now) {
    return (now.micros - in.lastReview.micros) / Instant::kMicrosPerSecond;
}

}  // namespace

std::optional<double> TermMemory::retention(const TermMemoryInputs& in, Instant now) {
    if (in.isNew) return std::nullopt;
    if (!in.memoryStability) {
        const auto t = totalSeconds(in);
        // Keeps a zero or negative interval out of the division below; such a term counts as
        // forgotten.
        if (t < 1) return 0.0;
        // With reviews one day apart t is 345600; when the review falls due 86400 seconds have
        // passed, which gives 259200 / 345600 = 0.75. The clamp covers a last review in the future
        // (above 1) and a term long overdue (below 0).
        return std::clamp(static_cast<double>(t - elapsedSeconds(in, now)) / static_cast<double>(t), 0.0, 1.0);
    }
    return defaultModel().recall(*in.memoryStability, elapsedDays(in, now));
}

// isNew isn't looked at here: a new term has no retention to start from, so its drain goes unused.
std::int64_t TermMemory::drainMillis(const TermMemoryInputs& in, Instant now) {
    if (!in.memoryStability) {
        return std::max<std::int64_t>(0, totalSeconds(in) - elapsedSeconds(in, now)) * 1000;
    }
    const double days = defaultModel().intervalDays(*in.memoryStability, 0.1);
    // If intervalDays gives 10 and 4 days have passed, 6 x 1440 = 8640 minutes are left, or
    // 518,400,000 ms.
    const double minutes = std::round((days - elapsedDays(in, now)) * 1440.0);
    // Caps a drain of millennia at what a 64-bit count of milliseconds holds with room.
    const double capped = std::clamp(minutes, 1.0, 1e12);
    // The clamp has to come before the cast, as converting a double beyond the 64-bit range is
    // undefined. At the cap the product is 6e16, well inside it. The lower bound gives an overdue
    // term a positive span, so fillAt() starts from its recall instead of returning 0.
    return static_cast<std::int64_t>(capped) * 60 * 1000;
}

double TermMemory::fillAt(double start, std::int64_t drainMs, std::int64_t elapsedMillis) {
    // Tested first, so a finished drain reads 0 even at its start and the division below never
    // sees zero. A clock set back gives a negative elapsed time and leaves the bar at start.
    if (drainMs <= 0) return 0.0;
    if (elapsedMillis <= 0) return start;
    // From 0.8 over 100000 ms, 25000 ms later 0.75 of the span is left and the fill is 0.6. Past
    // the end the factor is negative, hence the floor at 0.
    const double left = 1.0 - static_cast<double>(elapsedMillis) / static_cast<double>(drainMs);
    return std::max(0.0, start * left);
}

namespace {

// The buckets by row (new, learn again, <= 25, <= 50, <= 75, above), plain and learned; made
// once, as a list of thousands of bars asks for them on every tick.
struct BucketTable {
    // Both arrays are indexed by bucketRow(), so a row added or moved here needs the same change
    // there.
    MemoryBucket plain[6];
    MemoryBucket learned[6];
    BucketTable() {
        const QColor red{0xFE, 0x8E, 0x76}, redText{0xFE, 0x72, 0x54};
        const QColor yellow{0xD8, 0xBF, 0x42}, yellowText{0xC9, 0xB0, 0x31};
        const QColor blue{0x82, 0x98, 0xEE}, blueText{0x59, 0x76, 0xE8};
        const QColor green{0x66, 0xDE, 0x5D}, greenText{0x4D, 0xA7, 0x46};
        const QString warning = QStringLiteral("warning12"), check = QStringLiteral("check16");
        // A new term's bar has the colour of the track, so the two can't be told apart.
        plain[0] = {QStringLiteral("term_view.progress.new"), true, TermMemory::kTrackColor, QColor(0xA7, 0xA6, 0x8C),
                    QStringLiteral("verified24")};
        plain[1] = {QStringLiteral("term_view.progress.learnAgain"), true, red, redText, warning};
        plain[2] = {QStringLiteral("term_view.progress.less25"), true, red, redText, warning};
        plain[3] = {QStringLiteral("term_view.progress.less50"), true, yellow, yellowText, warning};
        plain[4] = {QStringLiteral("term_view.progress.less75"), true, blue, blueText, warning};
        plain[5] = {QStringLiteral("term_view.progress.more75"), true, green, greenText, check};
        for (int i = 0; i < 6; ++i) {
            // Learned: the full green bar and the untranslated "Learned"; the text keeps R's colour.
            learned[i] = plain[i];
            learned[i].labelKey = QStringLiteral("Learned");
            learned[i].translated = false;
            learned[i].barColor = green;
            learned[i].icon = check;
        }
    }
};

// The tests go upwards and each relies on those before it: exactly 0.25 gives row 2, 0.26 gives
// row 3.
int bucketRow(std::optional<double> value) {
    if (!value) return 0;
    if (*value <= 0) return 1;
    if (*value <= 0.25) return 2;
    if (*value <= 0.5) return 3;
    if (*value <= 0.75) return 4;
    return 5;
}

}  // namespace

MemoryBucket TermMemory::bucketOf(std::optional<double> value, bool learned) {
    static const BucketTable table;
    const int row = bucketRow(value);
    // The row follows the value for a learned term too: at 0.4 it is row 3, a green bar with
    // yellow text.
    return learned ? table.learned[row] : table.plain[row];
}

RelativeLabel TermMemory::relativeLabel(std::int64_t micros) {
    // Each unit is the whole span cut down, not a remainder: 26 hours give 1 day, and the 2 hours
    // over are dropped. A negative span ends up as less than a minute.
    const std::int64_t minutes = micros / Instant::kMicrosPerMinute;
    const std::int64_t hours = micros / Instant::kMicrosPerHour;
    const std::int64_t days = micros / Instant::kMicrosPerDay;
    if (minutes < 1) return {QStringLiteral("term_view.progress.relative.lessThanMinute"), std::nullopt};
    if (hours < 1) return {QStringLiteral("term_view.progress.relative.minutes"), std::min<std::int64_t>(minutes, 59)};
    if (days < 1) return {QStringLiteral("term_view.progress.relative.hours"), std::clamp<std::int64_t>(hours, 1, 23)};
    if (days < 7) return {QStringLiteral("term_view.progress.relative.days"), std::clamp<std::int64_t>(days, 1, 6)};
    // Months are tested before weeks, so weeks only see 7 to 29 days, or 1 to 4. The cap of 12 is
    // the one limit that changes a value: 400 days give 13 and show as 12.
    if (days >= 30) return {QStringLiteral("term_view.progress.relative.months"), std::clamp<std::int64_t>(days / 30, 1, 12)};
    return {QStringLiteral("term_view.progress.relative.weeks"), std::clamp<std::int64_t>(days / 7, 1, 4)};
}

std::optional<TermMemory::NextReviewLine> TermMemory::nextReviewLine(const TermMemoryInputs& in, bool show,
                                                                     Instant now) {
    if (!show || in.isNew) return std::nullopt;
    // A review due at this very instant counts as due. The relative label stays empty, and its
    // empty key tells the bar model that there is no date to add.
    if (in.nextReview.micros <= now.micros) return NextReviewLine{QStringLiteral("term_view.progress.nextReviewNow"), {}};
    return NextReviewLine{QStringLiteral("term_view.progress.nextReviewInAt"),
                          relativeLabel(in.nextReview.micros - now.micros)};
}

// Gives dots in the order of the answers; a matched pair looks like a remembered term.
std::vector<HistoryDot> TermHistory::dots(const std::vector<TermRepetition>& answers) {
    std::vector<HistoryDot> out;
    out.reserve(answers.size());
    for (auto a : answers) {
        switch (a) {
            case TermRepetition::remember:
            case TermRepetition::matchPairs: out.push_back({QColor(0xC1, 0xF8, 0xBD), false}); break;
            case TermRepetition::almost: out.push_back({QColor(0xE1, 0xCD, 0x66), false}); break;
            case TermRepetition::dontRemember: out.push_back({QColor(0xFF, 0xDA, 0xD2), false}); break;
            case TermRepetition::learned: out.push_back({QColor(Qt::transparent), true}); break;
        }
    }
    return out;
}

// The chips have a fixed order, whatever the order of the answers. For remember, matchPairs and
// dontRemember the result is remember 2 and learn again 1; the other two counts are 0 and get no
// chip.
std::vector<HistoryChip> TermHistory::chips(const std::vector<TermRepetition>& answers) {
    std::int64_t remember = 0, almost = 0, again = 0, learned = 0;
    for (auto a : answers) {
        switch (a) {
            case TermRepetition::remember:
            case TermRepetition::matchPairs: ++remember; break;
            case TermRepetition::almost: ++almost; break;
            case TermRepetition::dontRemember: ++again; break;
            case TermRepetition::learned: ++learned; break;
        }
    }
    const QColor darkGreen(0x33, 0x6F, 0x2F), paleGreen(0xD6, 0xFC, 0xD7);
    std::vector<HistoryChip> out;
    const auto add = [&](const char* key, std::int64_t n, QColor text, QColor fill) {
        if (n > 0) out.push_back({QString::fromLatin1(key), n, text, fill});
    };
    add("term_view.sections.learningStatistics.remember", remember, darkGreen, paleGreen);
    add("term_view.sections.learningStatistics.almost", almost, QColor(0xC9, 0xB0, 0x31), QColor(0xF6, 0xED, 0xCA));
    add("term_view.sections.learningStatistics.learnAgain", again, QColor(0xBF, 0x56, 0x3F), QColor(0xFF, 0xE3, 0xDD));
    add("term_view.sections.learningStatistics.markedAsLearned", learned, darkGreen, paleGreen);
    return out;
}

}  // namespace tavirol
