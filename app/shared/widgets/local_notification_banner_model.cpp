/*
 * Holds the one banner on display and closes it by timer, tap or withdrawal. id_ carries the
 * state: a negative value means nothing is shown. Requests arrive as signals from the banners
 * object, and a tap is passed back to it.
 */
#include "shared/widgets/local_notification_banner_model.h"

#include "platform/desktop_local_notifications.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"

namespace tavirol {

namespace {
const DevLogger& bannerLog() {
    static const DevLogger log(QStringLiteral("local_notifications"));
    return log;
}
}  // namespace

LocalNotificationBannerModel::LocalNotificationBannerModel(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &LocalNotificationBannerModel::dismiss);
    guarded(bannerLog(), QStringLiteral("Following the notification banners"), [this] {
        auto* banners = &notificationBannersPod();
        connect(banners, &NotificationBanners::bannerRequested, this, &LocalNotificationBannerModel::show);
        connect(banners, &NotificationBanners::bannerWithdrawn, this, &LocalNotificationBannerModel::hide);
    });
}

void LocalNotificationBannerModel::show(qint64 id, const QString& title, const QString& body, const QString& picture) {
    id_ = id;
    title_ = title;
    body_ = body;
    picture_ = picture.isEmpty() ? QUrl() : QUrl::fromLocalFile(picture);
    // Starting a running timer restarts it, so a replacing banner gets its full time.
    timer_.start(notificationBannersPod().shownMs());
    emit changed();
}

void LocalNotificationBannerModel::hide(qint64 id) {
    // A withdrawal of an earlier banner must not close the one that replaced it.
    if (id != id_) return;
    dismiss();
}

void LocalNotificationBannerModel::tap() {
    // Copied first, because dismiss() resets id_ to -1.
    const qint64 id = id_;
    dismiss();
    if (id < 0) return;
    guarded(bannerLog(), QStringLiteral("Opening a notification"), [id] { notificationBannersPod().tap(id); });
}

void LocalNotificationBannerModel::dismiss() {
    // Makes repeated dismissals silent. The texts stay in place; only the shown flag drops.
    if (id_ < 0) return;
    id_ = -1;
    timer_.stop();
    emit changed();
}

}  // namespace tavirol
