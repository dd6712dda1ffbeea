#pragma once
// The two small records from which a lesson's treats are reported and shown.
#include "api/treats/treats_config.h"
#include "shared/managers/repetition_action.h"
#include "shared/models/flashcards_session.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace tavirol {

struct SessionTreatSummary {
    std::int64_t answers = 0;
    std::int64_t objectiveCorrect = 0;
    bool completed = false;

    bool operator==(const SessionTreatSummary&) const = default;

    // Counts the actions that carry an outcome (or per-term outcomes), and of them those that
    // are objectively correct: a correct typing or one-of-four answer, or a match-pairs card
    // whose terms all came out remember.
    static SessionTreatSummary fromActions(const std::vector<RepetitionAction>& actions, SessionCompletionStatus status);
};

struct SessionTreatsTally {
    static constexpr std::int64_t kMaxAnswers = 500;

    std::int64_t answers = 0;
    std::int64_t answerTreats = 0;
    std::int64_t correctAnswers = 0;
    std::int64_t correctTreats = 0;
    std::int64_t packFinishedTreats = 0;
    std::int64_t withheldTreats = 0;
    std::int64_t dailyStudyTreats = 0;

    bool operator==(const SessionTreatsTally&) const = default;

    bool isEmpty() const {
        return std::max<std::int64_t>(0, answerTreats + correctTreats + packFinishedTreats + dailyStudyTreats -
                                             withheldTreats) == 0;
    }

    // `awards` is any list of awards with a text `rule` and an integer `amount`.
    template <class Awards>
    static SessionTreatsTally fromAwards(const SessionTreatSummary& summary, const Awards& awards,
                                         const TreatsAmounts& amounts) {
        std::int64_t sessionAwarded = 0;
        std::int64_t dailyStudy = 0;
        for (const auto& award : awards) {
            const QString rule = ruleText(award.rule);
            if (rule == u"session") sessionAwarded += award.amount;
            else if (rule == u"daily_study") dailyStudy += award.amount;
        }
        return fromTotals(summary, sessionAwarded, dailyStudy, amounts);
    }

    static SessionTreatsTally fromTotals(const SessionTreatSummary& summary, std::int64_t sessionAwarded,
                                         std::int64_t dailyStudyAwarded, const TreatsAmounts& amounts);

private:
    static QString ruleText(const QString& s) { return s; }
    static QString ruleText(const std::string& s) { return QString::fromStdString(s); }
};

}  // namespace tavirol
