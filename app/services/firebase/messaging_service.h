#pragma once
// MessagingService: the notification permission, the push token in the user document, the
// time zone there, and marking a notification opened. Created anew wherever it is needed;
// the state is the push-messaging client's and the user document's.
// NotificationPermissionReporter: reports the permission to the backend analytics when it
// differs from the last state the backend took ("notification_permission_last_reported").
#include "base/di/pod.h"
#include "platform/push_messaging.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

namespace tavirol {

enum class NotificationPermissionState { granted, denied, provisional, notDetermined };
QString toStored(NotificationPermissionState state);
// The state whose text equals `text`, or nothing.
std::optional<NotificationPermissionState> notificationPermissionStateFromValue(const QString& text);
NotificationPermissionState permissionStateOf(PushAuthorizationStatus status);

enum class NotificationPermissionSource { appStart, onboarding, settings };
QString toStored(NotificationPermissionSource source);

class NotificationPermissionReporter {
public:
    static inline const QString kLastReportedKey = QStringLiteral("notification_permission_last_reported");

    // Never fails: failures are warnings.
    QCoro::Task<void> reportIfChanged(NotificationPermissionState state);
    QCoro::Task<void> report(NotificationPermissionState state, NotificationPermissionSource source);

private:
    DevLogger log_{QStringLiteral("notification-permission")};
};

class MessagingService {
public:
    // Starts the token save (not awaited), registers the background handler and follows
    // opened messages and token refreshes for the life of the process.
    QCoro::Task<void> init();
    QCoro::Task<bool> hasPermissions();
    // True when a push token was saved.
    QCoro::Task<bool> requestNotificationPermission(std::optional<NotificationPermissionSource> source = std::nullopt);
    QCoro::Task<void> generateAndSaveFcmToken();
    QCoro::Task<void> deleteCurrentFcmToken();
    QCoro::Task<void> setTimeZone();
    QCoro::Task<void> reportPermissionIfChanged();

    // What an opened message does: marks its "logId" opened when present and not empty.
    static void handleMessageOpenedApp(const Json& data);

private:
    DevLogger log_{QStringLiteral("firebase_messaging_service")};
};

// Whether notifications are authorised, as the settings screens and reminder planning
// watch it. `value` computes it once (through MessagingService.hasPermissions) and keeps
// it until `invalidate`; `refresh` computes it again and tells the watchers.
class HasNotificationsPermission : public QObject {
    Q_OBJECT
public:
    QCoro::Task<bool> value();
    QCoro::Task<bool> refresh();
    void invalidate();
    std::optional<bool> current() const { return value_; }

signals:
    void changed(bool allowed);

private:
    std::optional<bool> value_;
};

extern const Pod<HasNotificationsPermission> hasNotificationsPermissionPod;

}  // namespace tavirol
