#pragma once
// The lesson result flow as values: its steps in order, the state the result screen shows,
// the rule that picks the step after a given one, and the texts the step views choose from
// the lesson's figures (summary title and description, duration, streak motivation, the
// lesson's treats). Everything here is a pure function of its arguments.
#include "base/time/instant.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/flashcards_session_treats.h"
#include "shared/models/word_isar.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirol {

// In this order; the order is the index.
enum class FlashcardsLearningResultStep { summary, weekStats, missedTerms, learnedTerms, streak, turnOnNotifications };

namespace FlashcardsLearningResultSteps {
// The step of the index, or none below 0 or above 5.
std::optional<FlashcardsLearningResultStep> fromIndex(int index);
int indexOf(FlashcardsLearningResultStep step);
QString name(FlashcardsLearningResultStep step);
}  // namespace FlashcardsLearningResultSteps

struct FlashcardsLearningResultState {
    FlashcardsLearningResultStep currentStep = FlashcardsLearningResultStep::summary;
    std::optional<Instant> sessionEndedAt;
    std::optional<FlashcardsSession> lastSession;
    std::optional<SessionTreatsTally> treatsTally;
    std::vector<WordIsar> missedTerms;
    std::vector<WordIsar> learnedTerms;
    bool shouldAskForReminders = false;
    bool isStreakShowedToday = false;

    bool operator==(const FlashcardsLearningResultState&) const = default;
};

// The step that follows `step` under the skip rules, or none after the last one.
std::optional<FlashcardsLearningResultStep> nextResultStep(FlashcardsLearningResultStep step,
                                                           const FlashcardsLearningResultState& state,
                                                           bool isFirstStudyDay);

// A translation key with its positional arguments.
struct KeyText {
    QString key;
    QStringList args;
    bool operator==(const KeyText&) const = default;
};

namespace ResultSummary {
// By the lesson's accuracy in percent.
QString motivationTitleKey(double accuracy);
// The lesson's title: by its accuracy, and "lesson_complete" when no term was answered.
QString motivationTitleKey(const FlashcardsSession& lesson);
// By the lesson's whole seconds per known term.
QString motivationDescriptionKey(std::int64_t wholeSeconds, std::int64_t knownTerms);
// All whole minutes and the remaining seconds; the seconds-only text below a minute.
KeyText durationText(std::int64_t durationMicros);
// From the lesson's start to the end time; zero without an end time or before the start.
std::int64_t durationMicros(const FlashcardsSession& session, const std::optional<Instant>& endedAt);
}  // namespace ResultSummary

namespace ResultStreak {
struct Motivation {
    KeyText motivation;
    QString descriptionKey;
    bool operator==(const Motivation&) const = default;
};
Motivation determineMotivationText(std::int64_t current, std::int64_t previousBest);
// The stage rolls the number up from the day before only after the day's first lesson.
std::optional<std::int64_t> previousStreakShown(std::optional<std::int64_t> todayCount, std::int64_t current);
// The streak sound plays once after the day's first lesson.
bool playsStreakSound(std::optional<std::int64_t> todayCount);
}  // namespace ResultStreak

namespace ResultTreats {
// answer + correct + lesson + daily - withheld, never below 0.
std::int64_t total(const SessionTreatsTally& tally);

struct Line {
    QString labelKey;
    std::optional<std::int64_t> pluralCount;  // the label is a plural text for this count
    std::int64_t amount = 0;                  // signed
    bool operator==(const Line&) const = default;
};
// The lines of the breakdown, each only when its amount is above 0.
std::vector<Line> linesOf(const SessionTreatsTally& tally);
}  // namespace ResultTreats

}  // namespace tavirol
