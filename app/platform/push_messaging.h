#pragma once
// Push messaging: the notification permission (asked and read), the current push token and
// its refreshes, messages that opened the application, and a handler for messages received
// in the background. The desktop has no push channel: no token, no message events, and the
// permission is "not determined" until a request grants it (kept in the preferences).
#include "base/di/pod.h"
#include "shared/utils/json.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tavirol {

enum class PushAuthorizationStatus { authorized, denied, notDetermined, provisional };

class PushMessaging : public QObject {
    Q_OBJECT
public:
    ~PushMessaging() override = default;
    virtual QCoro::Task<PushAuthorizationStatus> requestPermission() = 0;
    virtual QCoro::Task<PushAuthorizationStatus> authorizationStatus() = 0;
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    // Called with a message's data when it arrives while the application is in the background.
    virtual void setBackgroundHandler(std::function<void(const Json&)> handler) = 0;

signals:
    void tokenRefreshed(QString token);
    // The user opened the application from a message with this data.
    void messageOpenedApp(tavirol::Json data);
};

class DesktopPushMessaging final : public PushMessaging {
    Q_OBJECT
public:
    static inline const QString kPermissionKey = QStringLiteral("desktop_push_permission");

    QCoro::Task<PushAuthorizationStatus> requestPermission() override;
    QCoro::Task<PushAuthorizationStatus> authorizationStatus() override;
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
    void setBackgroundHandler(std::function<void(const Json&)> handler) override { handler_ = std::move(handler); }

private:
    std::function<void(const Json&)> handler_;
};

extern const Pod<PushMessaging> pushMessagingPod;

}  // namespace tavirol
