#pragma once
// Milestones of a lesson: each time the run of correct answers in a row reaches a new
// multiple of the step, a milestone is raised (at most once per count and lesson).
#include "shared/managers/learning_session_answer_event.h"
#include "shared/utils/json.h"

#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace tavirol {

enum class LearningRegularSwipeFailurePolicy { leftBreaks, ignoreLeftSwipe };

struct LearningSessionMilestoneConfig {
    static constexpr int kDefaultStep = 5;

    bool enabled = false;
    int milestoneStep = kDefaultStep;
    LearningRegularSwipeFailurePolicy regularSwipeFailurePolicy = LearningRegularSwipeFailurePolicy::leftBreaks;

    bool operator==(const LearningSessionMilestoneConfig&) const = default;

    // Reads "enabled", "milestone_step" and "regular_swipe_failure_policy"; a null or missing
    // value takes its default, a step below 1 becomes 5. A value of the wrong JSON type (or a
    // value that is not an object) throws std::invalid_argument so that the caller can fall
    // back to its built-in settings.
    static LearningSessionMilestoneConfig fromJson(const std::optional<Json>& json);
};

struct LearningSessionMilestone {
    int count = 0;
    bool operator==(const LearningSessionMilestone&) const = default;
};

struct LearningSessionMilestoneProgress {
    int consecutiveCorrectCount = 0;
    std::optional<LearningSessionMilestone> milestone;
    bool operator==(const LearningSessionMilestoneProgress&) const = default;
};

enum class LearningSessionStreakEffect { increment, reset, ignore };

class LearningSessionMilestoneTracker {
public:
    // The run after one answer, and the milestone that answer reached, if any.
    static LearningSessionMilestoneProgress apply(const LearningSessionMilestoneConfig& config,
                                                  int currentCount, LearningSessionAnswerEvent event,
                                                  const std::set<int>& reachedCounts);
    // The run after the given events, counted from 0.
    static int calculateConsecutiveCorrectCount(const LearningSessionMilestoneConfig& config,
                                                const std::vector<LearningSessionAnswerEvent>& events);

    static LearningSessionStreakEffect effectForEvent(LearningSessionAnswerEvent event,
                                                      const LearningSessionMilestoneConfig& config);
    static std::optional<LearningSessionMilestone> buildMilestone(int step, const std::set<int>& reachedCounts,
                                                                  int count);
};

}  // namespace tavirol
