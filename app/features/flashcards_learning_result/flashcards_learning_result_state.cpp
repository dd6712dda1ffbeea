/*
 * Chooses what the lesson result flow shows, working only from the values passed in.
 * nextResultStep walks the kSteps table by index and asks isSkipped about each candidate until one
 * is wanted or the table ends. The ResultSummary and ResultStreak functions sort figures into
 * bands and join a band name to a key prefix, so those string pieces must match the translation
 * entries. ResultTreats splits a lesson's tally into signed lines and sums it separately.
 */
#include "features/flashcards_learning_result/flashcards_learning_result_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavirol {

namespace {

// The order here must equal the enum's declaration order: indexOf casts the enum value, while
// fromIndex reads this table. If the two disagreed, nextResultStep could miss a step or come back
// to the same one without end.
constexpr std::array kSteps{FlashcardsLearningResultStep::summary,      FlashcardsLearningResultStep::weekStats,
                            FlashcardsLearningResultStep::missedTerms,  FlashcardsLearningResultStep::learnedTerms,
                            FlashcardsLearningResultStep::streak,       FlashcardsLearningResultStep::turnOnNotifications};

// The state's currentStep plays no part here. A value outside the enumerators falls through to the
// last return and counts as not skipped.
bool isSkipped(FlashcardsLearningResultStep step, const FlashcardsLearningResultState& state, bool isFirstStudyDay) {
    switch (step) {
        case FlashcardsLearningResultStep::weekStats: return isFirstStudyDay;
        case FlashcardsLearningResultStep::turnOnNotifications: return !state.shouldAskForReminders;
        case FlashcardsLearningResultStep::streak: return state.isStreakShowedToday;
        case FlashcardsLearningResultStep::missedTerms: return state.missedTerms.empty();
        case FlashcardsLearningResultStep::learnedTerms: return state.learnedTerms.empty();
        case FlashcardsLearningResultStep::summary: return false;
    }
    return false;
}

}  // namespace

namespace FlashcardsLearningResultSteps {

std::optional<FlashcardsLearningResultStep> fromIndex(int index) {
    // The range is checked before the cast, because a negative index would turn into a huge
    // std::size_t.
    if (index < 0 || index >= static_cast<int>(kSteps.size())) return std::nullopt;
    return kSteps[static_cast<std::size_t>(index)];
}

int indexOf(FlashcardsLearningResultStep step) { return static_cast<int>(step); }

QString name(FlashcardsLearningResultStep step) {
    switch (step) {
        case FlashcardsLearningResultStep::summary: return QStringLiteral("summary");
        case FlashcardsLearningResultStep::weekStats: return QStringLiteral("weekStats");
        case FlashcardsLearningResultStep::missedTerms: return QStringLiteral("missedTerms");
        case FlashcardsLearningResultStep::learnedTerms: return QStringLiteral("learnedTerms");
        case FlashcardsLearningResultStep::streak: return QStringLiteral("streak");
        case FlashcardsLearningResultStep::turnOnNotifications: return QStringLiteral("turnOnNotifications");
    }
    return {};
}

}  // namespace FlashcardsLearningResultSteps

// Only the steps after the given one are tested, not the given one itself. From weekStats (index
// 1) with no missed terms but some learned ones, index 2 is skipped and learnedTerms (3) is
// returned. The loop ends because the index grows by one each round and fromIndex gives none at 6.
std::optional<FlashcardsLearningResultStep> nextResultStep(FlashcardsLearningResultStep step,
                                                           const FlashcardsLearningResultState& state,
                                                           bool isFirstStudyDay) {
    auto candidate = FlashcardsLearningResultSteps::fromIndex(FlashcardsLearningResultSteps::indexOf(step) + 1);
    while (candidate && isSkipped(*candidate, state, isFirstStudyDay)) {
        candidate = FlashcardsLearningResultSteps::fromIndex(FlashcardsLearningResultSteps::indexOf(*candidate) + 1);
    }
    return candidate;
}

namespace ResultSummary {

// The checks run from the highest band down, so their order matters. 99.9 is not perfect and gives
// "excellent_lesson", 89.5 gives "great_job", and exactly 30 gives "lesson_complete" because the
// last check is strict.
QString motivationTitleKey(double accuracy) {
    const QString prefix = QStringLiteral("learning_results.summary.motivation.");
    if (accuracy == 100) return prefix + QStringLiteral("perfect_lesson");
    if (accuracy >= 90) return prefix + QStringLiteral("excellent_lesson");
    if (accuracy >= 80) return prefix + QStringLiteral("great_job");
    if (accuracy >= 60) return prefix + QStringLiteral("well_done");
    if (accuracy > 30) return prefix + QStringLiteral("keep_going");
    return prefix + QStringLiteral("lesson_complete");
}

QString motivationTitleKey(const FlashcardsSession& lesson) {
    // A lesson left before any answer reads 100 % but was not a perfect one.
    if (FlashcardsSessionX::totalUniqueTerms(lesson) == 0)
        return QStringLiteral("learning_results.summary.motivation.lesson_complete");
    return motivationTitleKey(FlashcardsSessionX::learningAccuracy(lesson));
}

QString motivationDescriptionKey(std::int64_t wholeSeconds, std::int64_t knownTerms) {
    const QString prefix = QStringLiteral("learning_results.summary.motivation_description.");
    // 0/0 is not a number, so it falls through every comparison to "more".
    const double s = knownTerms == 0 ? (wholeSeconds > 0 ? std::numeric_limits<double>::infinity()
                                                         : std::numeric_limits<double>::quiet_NaN())
                                     : static_cast<double>(wholeSeconds) / static_cast<double>(knownTerms);
    if (std::isinf(s) && s > 0) return prefix + QStringLiteral("infinity");
    struct Band {
        double below;
        const char* name;
    };
    // The bounds must stay in ascending order, since the first one above s wins. 45 seconds for 20
    // known terms is 2.25, which passes 1 and 1.5 and stops at "less_3"; exactly 3 already belongs
    // to "less_5".
    static constexpr std::array<Band, 9> kBands{{{1, "less_1"},
                                                 {1.5, "less_1and5"},
                                                 {3, "less_3"},
                                                 {5, "less_5"},
                                                 {7.5, "less_7and5"},
                                                 {10, "less_10"},
                                                 {15, "less_15"},
                                                 {20, "less_20"},
                                                 {30, "less_30"}}};
    for (const Band& band : kBands) {
        if (s < band.below) return prefix + QLatin1String(band.name);
    }
    return prefix + QStringLiteral("more");
}

// Fractions of a second are dropped and a negative duration counts as 0. 125 whole seconds give
// the arguments 2 and 5, while 59 give the seconds text with 59.
KeyText durationText(std::int64_t durationMicros) {
    const std::int64_t wholeSeconds = std::max<std::int64_t>(0, durationMicros / Instant::kMicrosPerSecond);
    const std::int64_t minutes = wholeSeconds / 60;
    const std::int64_t seconds = wholeSeconds % 60;
    if (minutes == 0) return {QStringLiteral("learning_results.summary.durationSeconds"), {QString::number(seconds)}};
    return {QStringLiteral("learning_results.summary.durationMinutes"),
            {QString::number(minutes), QString::number(seconds)}};
}

std::int64_t durationMicros(const FlashcardsSession& session, const std::optional<Instant>& endedAt) {
    if (!endedAt) return 0;
    return std::max<std::int64_t>(0, endedAt->micros - session.sessionStartedAt.micros);
}

}  // namespace ResultSummary

namespace ResultStreak {

// d is how far the streak is behind the earlier best, and is negative once the best is beaten.
// With current 8 and best 10, d is 2 and r is 2, giving "achieving.less3" with the argument 10 and
// "diffelse.else". With 11 against 10 the result is "new_record.else" without arguments and
// "diffless0.else".
Motivation determineMotivationText(std::int64_t current, std::int64_t previousBest) {
    const std::int64_t d = previousBest - current;
    // Adding 3 before the second modulo keeps r within 0 to 2 for a negative number as well: -1 %
    // 3 is -1 in C++, which becomes 2.
    const std::int64_t r = ((current % 3) + 3) % 3;
    const QString motivation = QStringLiteral("learning_results.streak.motivation.");
    const QString description = QStringLiteral("learning_results.streak.description.");
    const QString rest = r == 0 ? QStringLiteral("0") : r == 1 ? QStringLiteral("1") : QStringLiteral("else");
    const QStringList best{QString::number(previousBest)};
    if (d < 0) {
        return {{motivation + QStringLiteral("new_record.") + rest, {}}, description + QStringLiteral("diffless0.") + rest};
    }
    QString achieving;
    // d is at least 0 from here on, so the last branch means 7 or more days behind, and "less7"
    // covers 3 to 6.
    if (d == 0) achieving = QStringLiteral("0");
    else if (d == 1) achieving = QStringLiteral("1");
    else if (d == 2) achieving = QStringLiteral("less3");
    else if (d <= 6) achieving = QStringLiteral("less7");
    else achieving = QStringLiteral("else");
    const QString descriptionKey =
        d == 0 ? description + QStringLiteral("diff0") : description + QStringLiteral("diffelse.") + rest;
    return {{motivation + QStringLiteral("achieving.") + achieving, best}, descriptionKey};
}

// An empty count compares unequal to 1, so an unknown count gives no number to roll from. After
// the day's first lesson a streak of 5 rolls up from 4, but a streak of 1 does not roll up from 0.
std::optional<std::int64_t> previousStreakShown(std::optional<std::int64_t> todayCount, std::int64_t current) {
    if (todayCount == 1 && current > 1) return current - 1;
    return std::nullopt;
}

bool playsStreakSound(std::optional<std::int64_t> todayCount) { return todayCount == 1; }

}  // namespace ResultStreak

namespace ResultTreats {

std::int64_t total(const SessionTreatsTally& t) {
    // Withheld treats can outweigh the earned ones: 10 + 5 + 3 + 0 - 20 is -2, which becomes 0.
    return std::max<std::int64_t>(
        0, t.answerTreats + t.correctTreats + t.packFinishedTreats + t.dailyStudyTreats - t.withheldTreats);
}

// The order of the pushes is the order of the lines. With 8 answer treats and 3 withheld the lines
// are 8 and -3, matching a total of 5. The lines are not clamped, so they can add up to less than
// total() when that stops at 0.
std::vector<Line> linesOf(const SessionTreatsTally& t) {
    std::vector<Line> lines;
    if (t.answerTreats > 0) lines.push_back({QStringLiteral("learning_results.treats.answers"), t.answers, t.answerTreats});
    if (t.correctTreats > 0) {
        lines.push_back({QStringLiteral("learning_results.treats.correct_answers"), t.correctAnswers, t.correctTreats});
    }
    if (t.packFinishedTreats > 0) {
        lines.push_back({QStringLiteral("learning_results.treats.lesson_finished"), std::nullopt, t.packFinishedTreats});
    }
    if (t.withheldTreats > 0) {
        lines.push_back({QStringLiteral("learning_results.treats.over_daily_limit"), std::nullopt, -t.withheldTreats});
    }
    if (t.dailyStudyTreats > 0) {
        lines.push_back({QStringLiteral("learning_results.treats.daily_study"), std::nullopt, t.dailyStudyTreats});
    }
    return lines;
}

}  // namespace ResultTreats

}  // namespace tavirol
