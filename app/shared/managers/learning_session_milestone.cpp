/*
 * Reads the milestone settings and turns answers into a run of correct answers: an answer maps to
 * an effect, the effect changes the count, and the new count is tested for a milestone. No state
 * is kept here; the caller passes in the current count and the counts already reached. Single
 * answers and whole event lists go through the same effect rules, so replaying a lesson gives the
 * same run as counting it live.
 */
#include "shared/managers/learning_session_milestone.h"

#include <limits>

namespace tavirol {

LearningSessionMilestoneConfig LearningSessionMilestoneConfig::fromJson(
    const std::optional<Json>& json) {
    LearningSessionMilestoneConfig config;
    // The defaults leave milestones switched off.
    if (!json || json->is_null()) return config;
    if (!json->is_object()) throw std::invalid_argument("session milestones: expected an object");

    if (auto it = json->find("enabled"); it != json->end() && !it->is_null()) {
        if (!it->is_boolean()) throw std::invalid_argument("session milestones: \"enabled\" is not a bool");
        config.enabled = it->get<bool>();
    }
    if (auto it = json->find("milestone_step"); it != json->end() && !it->is_null()) {
        if (!it->is_number_integer()) {
            throw std::invalid_argument("session milestones: \"milestone_step\" is not an integer");
        }
        const auto step = it->get<long long>();
        // Read as a wide integer first so that the range is checked before narrowing: 0, -3 and
        // 3000000000 all become 5.
        config.milestoneStep = step < 1 || step > std::numeric_limits<int>::max() ? kDefaultStep : static_cast<int>(step);
    }
    if (auto it = json->find("regular_swipe_failure_policy"); it != json->end() && !it->is_null()) {
        if (!it->is_string()) {
            throw std::invalid_argument("session milestones: \"regular_swipe_failure_policy\" is not a text");
        }
        // Only this exact text selects the lenient policy; any other text quietly means
        // leftBreaks, while a value that is not text throws.
        config.regularSwipeFailurePolicy = it->get<std::string>() == "ignore_left_swipe"
                                               ? LearningRegularSwipeFailurePolicy::ignoreLeftSwipe
                                               : LearningRegularSwipeFailurePolicy::leftBreaks;
    }
    return config;
}

LearningSessionStreakEffect LearningSessionMilestoneTracker::effectForEvent(
    LearningSessionAnswerEvent event, const LearningSessionMilestoneConfig& config) {
    switch (event) {
        case LearningSessionAnswerEvent::swipeCorrect:
        case LearningSessionAnswerEvent::typingCorrect:
        case LearningSessionAnswerEvent::oneOfFourCorrect:
            return LearningSessionStreakEffect::increment;
        case LearningSessionAnswerEvent::typingIncorrect:
        case LearningSessionAnswerEvent::oneOfFourIncorrect:
            return LearningSessionStreakEffect::reset;
        // The one answer whose effect depends on the settings.
        case LearningSessionAnswerEvent::swipeIncorrect:
            return config.regularSwipeFailurePolicy == LearningRegularSwipeFailurePolicy::ignoreLeftSwipe
                       ? LearningSessionStreakEffect::ignore
                       : LearningSessionStreakEffect::reset;
        case LearningSessionAnswerEvent::ignored:
            return LearningSessionStreakEffect::ignore;
    }
    return LearningSessionStreakEffect::ignore;
}

namespace {
int applyEffect(LearningSessionStreakEffect effect, int count) {
    switch (effect) {
        case LearningSessionStreakEffect::increment: return count + 1;
        case LearningSessionStreakEffect::reset: return 0;
        case LearningSessionStreakEffect::ignore: return count;
    }
    return count;
}
}  // namespace

std::optional<LearningSessionMilestone> LearningSessionMilestoneTracker::buildMilestone(
    int step, const std::set<int>& reachedCounts, int count) {
    // Guards the modulo below against a step of 0, since a config filled in directly has not
    // passed through fromJson.
    if (step < 1) step = LearningSessionMilestoneConfig::kDefaultStep;
    // 0 is a multiple of every step, so it is excluded by hand. With step 5, a run that breaks and
    // climbs to 5 again raises nothing if 5 is in reachedCounts.
    if (count == 0 || count % step != 0 || reachedCounts.contains(count)) return std::nullopt;
    return LearningSessionMilestone{count};
}

LearningSessionMilestoneProgress LearningSessionMilestoneTracker::apply(
    const LearningSessionMilestoneConfig& config, int currentCount, LearningSessionAnswerEvent event,
    const std::set<int>& reachedCounts) {
    // Switched off, the run goes back to 0 rather than staying at currentCount.
    if (!config.enabled) return {};
    const int next = applyEffect(effectForEvent(event, config), currentCount);
    // An ignored answer leaves the count as it was, so a run resting on 5 would raise 5 again
    // unless the caller has already added it to reachedCounts.
    return {next, buildMilestone(config.milestoneStep, reachedCounts, next)};
}

int LearningSessionMilestoneTracker::calculateConsecutiveCorrectCount(
    const LearningSessionMilestoneConfig& config, const std::vector<LearningSessionAnswerEvent>& events) {
    if (!config.enabled) return 0;
    int count = 0;
    for (auto e : events) count = applyEffect(effectForEvent(e, config), count);
    return count;
}

}  // namespace tavirol
