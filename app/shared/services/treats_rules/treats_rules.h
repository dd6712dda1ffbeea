#pragma once
// The pure earning rules of treats: the awards of a finished lesson, a welcome step, the
// progress made before treats were switched on, and the level keys a progress reaches.
#include "api/treats/treats_config.h"
#include "api/treats/treats_models.h"
#include "base/errors/app_error.h"
#include "base/time/instant.h"
#include "shared/models/treat_event.h"

#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <vector>

namespace tavirol {

namespace TreatRule {
inline const QString session = QStringLiteral("session");
inline const QString dailyStudy = QStringLiteral("daily_study");
inline const QString backfill = QStringLiteral("backfill");
// The three ladder level rules, granted by the backend only.
bool isLevel(const QString& rule);
}  // namespace TreatRule

// The user's current progress against the ladders.
struct TreatsProgress {
    std::int64_t currentStreakDays = 0;
    std::int64_t masteredWords = 0;
    std::int64_t finishedLessons = 0;
    // {"current_streak_days", "mastered_words", "finished_lessons"}
    Json toData() const;
    bool operator==(const TreatsProgress&) const = default;
};

// Progress of a user who studied before treats were switched on.
struct PastProgress {
    std::int64_t masteredWords = 0;
    std::int64_t currentStreakDays = 0;
    std::int64_t completedSessions = 0;
    // {"mastered_words", "current_streak_days", "completed_sessions"}
    Json toData() const;
    // Numbers cut toward zero, missing or null as 0; throws JsonReadException for another value.
    static PastProgress fromData(const Json& data);
    bool operator==(const PastProgress&) const = default;
};

// A call with an argument outside what the operation takes ("type": "is not a welcome event").
class TreatsArgumentError : public AppError {
public:
    TreatsArgumentError(QString name, QString message)
        : AppError(QStringLiteral("Invalid argument (") + name + QStringLiteral("): ") + message),
          name_(std::move(name)), message_(std::move(message)) {}
    const QString& name() const { return name_; }
    const QString& message() const { return message_; }

private:
    QString name_;
    QString message_;
};

class TreatsRules {
public:
    TreatsRules() = delete;

    // The awards of a finished lesson: "session" (capped by what is left of the day's cap,
    // present even at 0) and, when due, "daily_study". Nothing under 1 answer.
    static std::vector<TreatAward> session(const TreatsAmounts& amounts, std::int64_t answers, bool completed,
                                           bool dailyBonusRecorded, std::int64_t objectiveCorrect,
                                           std::int64_t earnedToday);
    // The single award of a welcome type; InvalidArgumentError ("type") for another type.
    static std::vector<TreatAward> welcome(TreatEventType type, const TreatsAmounts& amounts);
    // The one "backfill" award, clamped between backfill_min and backfill_max.
    static std::vector<TreatAward> pastProgress(const TreatsAmounts& amounts, std::int64_t answeredLessons,
                                                std::int64_t currentStreakDays, std::int64_t masteredWords);
    static std::int64_t streakLadderTotal(std::int64_t currentStreakDays, const std::vector<TreatsLadderStep>& streak);
    // "streak_level:7", ... for every step reached, in ladder order, lowest first.
    static std::vector<QString> reachedLevelKeys(const TreatsProgress& progress, const TreatsLadders& ladders);
    static QString levelKey(const QString& rule, std::int64_t threshold);
    // The calendar date of a moment on the device's clock, "YYYY-MM-DD".
    static QString localDate(Instant moment);
    static QString localDateIn(Instant moment, const QTimeZone& zone);
};

}  // namespace tavirol
