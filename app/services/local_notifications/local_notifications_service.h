#pragma once
// The application's one door to local notifications: initialised once per process with the
// reminder category and its action, it schedules reminders at an exact local time, cancels
// them, lists the pending and the shown ones, and hands taps to the handler (a tap that
// arrives before a handler waits for it). It also schedules the sign-up reactivation
// notification. ReminderPayload is what a reminder carries; ReminderLaunch turns a tap on
// a reminder into a lesson request.
#include "base/di/pod.h"
#include "platform/local_notifications.h"
#include "services/logger/logger_service.h"
#include "shared/services/reminders/reminder_planner.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <optional>

namespace tavirol {

class SharedRun;

// Fixed identifiers outside the reminders' range.
enum class LocalNotificationId { signUpReactivation = 5 };
QString toString(LocalNotificationId id);  // "LocalNotificationId.signUpReactivation"

struct ReminderPayload {
    static inline const QString kMarker = QStringLiteral("tavirol_reminder");
    QString kind;
    std::int64_t variant = 0;
    std::int64_t streak = 0;

    static ReminderPayload of(const PlannedReminder& r);
    // {"tavirol_reminder":1,"kind":...,"variant":...,"streak":...}
    QString encode() const;
    // None unless the text is a JSON object whose "tavirol_reminder" is 1, with a text
    // "kind" and integer "variant" and "streak" where present.
    static std::optional<ReminderPayload> decode(const std::optional<QString>& text);
    bool operator==(const ReminderPayload&) const = default;
};

class LocalNotificationsService {
public:
    static inline const QString kStreakCategory = QStringLiteral("streak_alert");
    static inline const QString kSaveStreakAction = QStringLiteral("save_streak");
    static inline const QString kThread = QStringLiteral("com.tavirol.reminders");
    static constexpr std::int64_t kSignUpDelaySeconds = 1800;
    using OpenedHandler = std::function<void(LocalNotificationResponse)>;

    // Starts the initialisation on the first call; every caller gets the same outcome. A
    // failed initialisation is tried again by the next call.
    QCoro::Task<void> init();
    // The device's zone; an unknown one falls back to the system's fixed offset (logged).
    QCoro::Task<void> setTimeZone();
    const QTimeZone& timeZone() const { return zone_; }
    QCoro::Task<void> createReminderChannels();
    QCoro::Task<void> scheduleReminder(QDateTime due, QString title, QString body, std::int64_t id,
                                       std::optional<QString> attachment, QString payload,
                                       std::optional<QString> picture, std::optional<QDateTime> expiry);
    QCoro::Task<void> cancel(std::int64_t id);
    QCoro::Task<std::vector<std::int64_t>> shownIds();
    QCoro::Task<std::vector<PendingLocalNotification>> allScheduledNotifications();
    // Sets the tap handler and hands it a waiting tap at once.
    void setOnOpened(OpenedHandler handler);
    QCoro::Task<void> delayedNotification(QString title, QString body);
    QCoro::Task<void> cancelNotificationById();

    // Where every tap goes: logged, then to the handler or kept until one is set.
    void deliver(LocalNotificationResponse response);

private:
    QCoro::Task<void> runInit(std::shared_ptr<SharedRun> run);

    std::shared_ptr<SharedRun> init_;
    OpenedHandler onOpened_;
    std::optional<LocalNotificationResponse> pendingTap_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    DevLogger log_{QStringLiteral("local_notifications")};
};

extern const Pod<LocalNotificationsService> localNotificationsServicePod;

// A tap on a reminder: the open is noted as coming from a reminder, "reminder_opened" is
// logged and the home screen is asked for a lesson. Other taps do nothing here.
class ReminderLaunch {
public:
    ReminderLaunch() = delete;
    static void handle(const LocalNotificationResponse& response);
};

}  // namespace tavirol
