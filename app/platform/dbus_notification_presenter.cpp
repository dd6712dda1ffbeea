/*
 * Shows notifications through the desktop's notification server and passes taps back. A successful
 * show records the server's id in ours_, and withdraw, onActionInvoked and onClosed use that map
 * to tell which notifications are ours. Categories must be set before show, because the actions
 * travel inside the Notify call. Calls that need a reply block the calling thread for up to five
 * seconds each.
 */
#include "platform/dbus_notification_presenter.h"

#include "base/time/clock.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace tavirol {

namespace {
constexpr int kCallTimeoutMs = 5000;
const QString kNotificationsInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

DBusNotificationPresenter::DBusNotificationPresenter(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    connected_ = bus_.connect(kService, kPath, kNotificationsInterface, QStringLiteral("ActionInvoked"), this,
                              SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kNotificationsInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

QString DBusNotificationPresenter::escapeMarkup(const QString& text) {
    QString out = text;
    // The ampersand goes first; otherwise "<" would become "&lt;" and then "&amp;lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

// A valid answer is kept in markup_ and not asked for again. A failed call counts as no markup
// this time only, so the next show asks once more.
bool DBusNotificationPresenter::takesMarkup() {
    if (!markup_) {
        auto call = QDBusMessage::createMethodCall(kService, kPath, kNotificationsInterface, QStringLiteral("GetCapabilities"));
        const QDBusReply<QStringList> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
        if (!reply.isValid()) return false;
        markup_ = reply.value().contains(QStringLiteral("body-markup"));
    }
    return *markup_;
}

bool DBusNotificationPresenter::show(const LocalNotificationRequest& request) {
    if (!bus_.isConnected()) return false;
    const bool markup = takesMarkup();
    QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};
    if (request.category)
        for (const auto& c : categories_)
            if (c.id == *request.category && !c.actionId.isEmpty()) actions << c.actionId << c.actionTitle;
    QVariantMap hints;
    // An attachment wins over the picture; with neither, no hint is sent.
    if (const auto picture = request.attachment ? request.attachment : request.picture)
        hints.insert(QStringLiteral("image-path"), *picture);
    // -1 leaves the time-out to the server. With an expiry, the time left is held to at least 1,
    // because 0 means "never expires" in the protocol: an expiry 300 ms ago gives 1, one 90 s
    // ahead gives 90000.
    int timeout = -1;
    if (request.expiry) {
        const qint64 left = request.expiry->toMSecsSinceEpoch() - clockPod().now().millis();
        timeout = static_cast<int>(std::clamp<qint64>(left, 1, std::numeric_limits<int>::max()));
    }
    auto call = QDBusMessage::createMethodCall(kService, kPath, kNotificationsInterface, QStringLiteral("Notify"));
    // The order is fixed by Notify's signature. The 0 says that no earlier notification is
    // replaced.
    call << QStringLiteral("Tavirol") << uint(0) << QString() << request.title
         << (markup ? escapeMarkup(request.body) : request.body) << actions << hints << timeout;
    const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) {
        log_.warning(QStringLiteral("The notification server did not take notification %1").arg(request.id),
                     LogError(reply.error().message()));
        return false;
    }
    ours_[reply.value()] = request.id;
    return true;
}

void DBusNotificationPresenter::withdraw(std::int64_t id) {
    for (auto it = ours_.begin(); it != ours_.end(); ++it) {
        if (it->second != id) continue;
        auto call = QDBusMessage::createMethodCall(kService, kPath, kNotificationsInterface,
                                                   QStringLiteral("CloseNotification"));
        call << it->first;
        bus_.call(call, QDBus::NoBlock);
        // The entry goes at once, without waiting for the server; a later NotificationClosed for
        // this id then erases nothing. Erasing invalidates the iterator, so the loop must not go
        // on.
        ours_.erase(it);
        return;
    }
}

void DBusNotificationPresenter::onActionInvoked(uint serverId, const QString& action) {
    const auto it = ours_.find(serverId);
    // The server's signal can also concern other programs' notifications, whose ids are not in the
    // map.
    if (it == ours_.end()) return;
    const std::int64_t id = it->second;
    // A plain tap reaches the sink without an action; another action is passed by its id.
    if (sink_) sink_(id, action == QLatin1String("default") ? std::nullopt : std::optional<QString>(action));
}

void DBusNotificationPresenter::onClosed(uint serverId, uint) { ours_.erase(serverId); }

std::shared_ptr<NotificationPresenter> makeSessionBusPresenter() { return std::make_shared<DBusNotificationPresenter>(); }

}  // namespace tavirol
