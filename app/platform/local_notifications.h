#pragma once
// Local notifications: messages the application schedules for a local time, shown by the
// system when they are due, whose tap comes back to the application.
//
// The desktop has no such service: DesktopLocalNotifications keeps the schedule itself in
// "<support>/notifications/schedule.json", shows each due notification through the desktop
// notification server of the session bus, and, with no bus or no server, asks the window
// to show it as a banner (`bannerRequested`). See docs/desktop-platform.md.
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

class LocalNotificationsError : public AppError {
public:
    using AppError::AppError;
};

struct LocalNotificationRequest {
    std::int64_t id = 0;
    QString title;
    QString body;
    QDateTime due;
    // After this the notification is withdrawn when it is still shown.
    std::optional<QDateTime> expiry;
    QString payload;
    std::optional<QString> picture;     // the picture file
    std::optional<QString> attachment;  // a copy of it owned by this notification
    // The category whose actions the notification offers (none: a plain tap only).
    std::optional<QString> category;
    QString thread;
    bool operator==(const LocalNotificationRequest&) const = default;
};

struct PendingLocalNotification {
    std::int64_t id = 0;
    QString title;
    QString body;
    QString payload;
    bool operator==(const PendingLocalNotification&) const = default;
};

// A tap: the notification, the action chosen (none for a plain tap) and its payload.
struct LocalNotificationResponse {
    std::int64_t id = 0;
    std::optional<QString> action;
    QString payload;
    bool operator==(const LocalNotificationResponse&) const = default;
};

struct LocalNotificationCategory {
    QString id;
    QString actionId;
    QString actionTitle;
    bool operator==(const LocalNotificationCategory&) const = default;
};

class LocalNotifications {
public:
    using TapHandler = std::function<void(LocalNotificationResponse)>;
    virtual ~LocalNotifications() = default;

    // Sets up the categories and the receiver of taps while the application runs.
    virtual QCoro::Task<void> initialize(std::vector<LocalNotificationCategory> categories, TapHandler onTap) = 0;
    // The tap that launched the application, once; none after the first call.
    virtual std::optional<LocalNotificationResponse> takeLaunchResponse() = 0;
    // Schedules at the exact due time; throws LocalNotificationsError when it is not ahead.
    // A request with the id of an earlier one replaces it.
    virtual QCoro::Task<void> schedule(LocalNotificationRequest request) = 0;
    // Withdraws the notification, pending or shown; nothing when there is none.
    virtual QCoro::Task<void> cancel(std::int64_t id) = 0;
    virtual QCoro::Task<std::vector<PendingLocalNotification>> pending() = 0;
    virtual QCoro::Task<std::vector<std::int64_t>> shownIds() = 0;
};

extern const Pod<LocalNotifications> localNotificationsPod;

}  // namespace tavirol
