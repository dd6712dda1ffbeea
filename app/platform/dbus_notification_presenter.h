#pragma once
// Notifications shown by the desktop notification server of a D-Bus bus (by default the
// session bus): org.freedesktop.Notifications.Notify with the picture as "image-path", the
// actions "default" (a plain tap) and, for a category with an action, that action, and the
// time until its expiry as the time-out. "ActionInvoked" is the tap. Where the server
// takes markup in bodies, the user's text is escaped. Without a bus or a server, `show`
// answers false and the next presenter is tried.
#include "platform/desktop_local_notifications.h"

#include <QDBusConnection>
#include <QObject>
#include <map>

namespace tavirol {

class DBusNotificationPresenter final : public QObject, public NotificationPresenter {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

    explicit DBusNotificationPresenter(QDBusConnection bus = QDBusConnection::sessionBus());
    bool show(const LocalNotificationRequest& request) override;
    void withdraw(std::int64_t id) override;
    void setTapSink(TapSink sink) override { sink_ = std::move(sink); }
    void setCategories(std::vector<LocalNotificationCategory> categories) override { categories_ = std::move(categories); }

    // & < > as entities.
    static QString escapeMarkup(const QString& text);

private slots:
    void onActionInvoked(uint serverId, const QString& action);
    void onClosed(uint serverId, uint reason);

private:
    bool takesMarkup();

    QDBusConnection bus_;
    bool connected_ = false;
    std::optional<bool> markup_;
    std::vector<LocalNotificationCategory> categories_;
    std::map<uint, std::int64_t> ours_;  // server id -> our id
    TapSink sink_;
    DevLogger log_{QStringLiteral("local_notifications")};
};

}  // namespace tavirol
