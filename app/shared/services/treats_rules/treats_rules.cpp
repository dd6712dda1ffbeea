/*
 * Computes treat awards and level keys from amounts, counts and dates that the caller passes in.
 * Nothing here reads or stores records, so the caller must supply what was already earned today
 * and whether the daily bonus was recorded. Awards come back as lists of rule and amount, and
 * reached ladder steps as text keys.
 */
#include "shared/services/treats_rules/treats_rules.h"

#include "shared/utils/json.h"

#include <algorithm>

namespace tavirol {

// Expects the bare rule name: a full key such as "streak_level:7" gives false.
bool TreatRule::isLevel(const QString& rule) {
    return rule == QLatin1String("streak_level") || rule == QLatin1String("words_mastered_level") ||
           rule == QLatin1String("lessons_finished_level");
}

Json TreatsProgress::toData() const {
    return Json{{"current_streak_days", currentStreakDays},
                {"mastered_words", masteredWords},
                {"finished_lessons", finishedLessons}};
}

Json PastProgress::toData() const {
    return Json{{"mastered_words", masteredWords},
                {"current_streak_days", currentStreakDays},
                {"completed_sessions", completedSessions}};
}

// Reads the keys that toData() writes; a number that is absent becomes 0.
PastProgress PastProgress::fromData(const Json& data) {
    PastProgress p;
    p.masteredWords = json::optionalNumberTrunc(data, "mastered_words").value_or(0);
    p.currentStreakDays = json::optionalNumberTrunc(data, "current_streak_days").value_or(0);
    p.completedSessions = json::optionalNumberTrunc(data, "completed_sessions").value_or(0);
    return p;
}

std::vector<TreatAward> TreatsRules::session(const TreatsAmounts& amounts, std::int64_t answers, bool completed,
                                             bool dailyBonusRecorded, std::int64_t objectiveCorrect,
                                             std::int64_t earnedToday) {
    std::vector<TreatAward> awards;
    if (answers < 1) return awards;
    // With a cap of 100 and 90 earned today, a raw 25 is cut to 10. Earnings above the cap leave
    // 0, not a negative award.
    const std::int64_t room = std::max<std::int64_t>(0, amounts.studyDailyCap - earnedToday);
    const std::int64_t raw =
        (completed ? amounts.packFinished : 0) + answers * amounts.answer + objectiveCorrect * amounts.objectiveCorrect;
    // Added even when the amount is 0, so one answer is enough to get a session entry. An
    // unfinished session earns too, just without the packFinished part.
    awards.push_back({TreatRule::session, std::min(raw, room), 0});
    if (dailyBonusRecorded) return awards;
    // The daily bonus is added in full, outside the cap. A configured minimum of 0 acts as 1, and
    // only the answers of this session count towards it.
    if (answers >= std::max<std::int64_t>(1, amounts.dailyStudyMinAnswers)) {
        awards.push_back({TreatRule::dailyStudy, amounts.dailyStudy, 0});
    }
    return awards;
}

std::vector<TreatAward> TreatsRules::welcome(TreatEventType type, const TreatsAmounts& amounts) {
    switch (type) {
    case TreatEventType::onboardingCompleted:
        return {{QStringLiteral("onboarding_done"), amounts.onboardingDone, 0}};
    case TreatEventType::placementCompleted:
        return {{QStringLiteral("placement_done"), amounts.placementDone, 0}};
    case TreatEventType::accountCreated:
        return {{QStringLiteral("account_created"), amounts.accountCreated, 0}};
    case TreatEventType::reminderEnabled:
        return {{QStringLiteral("reminder_on"), amounts.reminderOn, 0}};
    default:
        // Any other event type is a caller's mistake and throws instead of giving an empty list.
        throw TreatsArgumentError(QStringLiteral("type"), QStringLiteral("is not a welcome event"));
    }
}

std::vector<TreatAward> TreatsRules::pastProgress(const TreatsAmounts& amounts, std::int64_t answeredLessons,
                                                  std::int64_t currentStreakDays, std::int64_t masteredWords) {
    const std::int64_t total = masteredWords * amounts.backfillPerMasteredWord +
                               streakLadderTotal(currentStreakDays, amounts.ladders.streak) +
                               answeredLessons * amounts.backfillPerCompletedSession;
    // Raises the total to the minimum, then cuts it at the maximum: with limits 50 and 500, 30
    // becomes 50 and 700 becomes 500. If the maximum is set below the minimum, the minimum wins.
    const std::int64_t amount =
        std::min(std::max(total, amounts.backfillMin), std::max(amounts.backfillMax, amounts.backfillMin));
    return {{TreatRule::backfill, amount, 0}};
}

std::int64_t TreatsRules::streakLadderTotal(std::int64_t currentStreakDays,
                                            const std::vector<TreatsLadderStep>& streak) {
    std::int64_t sum = 0;
    for (const auto& step : streak) {
        // Adds up each step reached, not just the highest, so the steps need no order. Steps 3, 7
        // and 14 worth 10, 20 and 50 give 30 for a streak of 8.
        if (step.threshold <= currentStreakDays) sum += step.amount;
    }
    return sum;
}

QString TreatsRules::levelKey(const QString& rule, std::int64_t threshold) {
    return rule + QLatin1Char(':') + QString::number(threshold);
}

std::vector<QString> TreatsRules::reachedLevelKeys(const TreatsProgress& progress, const TreatsLadders& ladders) {
    // Matched to the ladders by position: byRule() must yield streak, mastered words and finished
    // lessons in this order, and no more than these three, because `i` advances once per ladder
    // without a bounds check.
    const std::int64_t values[] = {progress.currentStreakDays, progress.masteredWords, progress.finishedLessons};
    std::vector<QString> keys;
    std::size_t i = 0;
    for (const auto& [rule, steps] : ladders.byRule()) {
        for (const auto& step : *steps) {
            if (values[i] >= step.threshold) keys.push_back(levelKey(rule, step.threshold));
        }
        ++i;
    }
    return keys;
}

namespace {
QString treatsDateText(const QDate& d) {
    // Zero padding keeps the width fixed, as in 2024-03-05, so four-digit years sort as text in
    // date order.
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}
}  // namespace

QString TreatsRules::localDate(Instant moment) { return treatsDateText(moment.toLocal().date()); }

// The zone decides the day: 23:30 UTC on 5 March is already 6 March in a zone two hours ahead.
// localDate() uses the system's zone instead.
QString TreatsRules::localDateIn(Instant moment, const QTimeZone& zone) {
    return treatsDateText(moment.toZone(zone).date());
}

}  // namespace tavirol
