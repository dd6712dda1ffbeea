#pragma once
// What a reminders re-plan reads, for tests of what asks for one: the application is
// initialised and reminders are off remotely, so that a re-plan only withdraws ours and
// ends at once.
#include "base/session/current_user.h"
#include "shared/services/reminders/reminders_service.h"

namespace tavirol::test {

class QuietReminderSources final : public ReminderSources {
public:
    bool isAppInitialized() const override { return true; }
    bool areRemindersEnabled() const override { return false; }
    bool isSignedIn() const override { return currentUserPod().isSignedIn(); }
    bool hasCurrentCourse() const override { return false; }
    QCoro::Task<ReminderLessons> lessons() override { co_return ReminderLessons{}; }
    StreakFreezeState freezeState() const override { return {}; }
    std::int64_t reminderHour() const override { return 11; }
    QCoro::Task<std::vector<WordIsar>> termsByIds(std::vector<std::int64_t>) override {
        co_return std::vector<WordIsar>{};
    }
    std::vector<WordIsar> toughTermCandidates() const override { return {}; }
};

}  // namespace tavirol::test
