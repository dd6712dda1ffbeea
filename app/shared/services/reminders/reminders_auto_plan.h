#pragma once
// What keeps the reminders planned while the application runs: built once the one-time
// initialisation has finished, it hands reminder taps to ReminderLaunch, starts the
// notification layer, and calls replanSoon on every change that alters the plan (kept
// days, reminder hour, switches, the deck becoming loaded, freezes held, the signed-in
// user, a newly granted permission) and once remote configuration is ready.
#include <QObject>
#include <memory>

namespace tavirol {

class RemindersAutoPlan : public QObject {
    Q_OBJECT
public:
    RemindersAutoPlan();
};

std::shared_ptr<void> remindersAutoPlanProvider();

}  // namespace tavirol
