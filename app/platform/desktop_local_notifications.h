#pragma once
// The desktop's local notifications: the schedule is kept in
// "<support>/notifications/schedule.json" (0600, written whole, at most once per turn of the
// event loop) and a precise timer fires at the next due time. Due notifications are shown by
// a presenter: the desktop notification server of the session bus when there is one, else
// the window's banner. While no application runs, the reminders agent (reminder_agent.h)
// shows what falls due and moves it to the shown list; what neither showed is dropped at
// start (logged). Both write the file under the lock "schedule.lock". A tap comes back from the presenter with the notification's
// identifier and the action chosen; the host's `--open-notification ID[:ACTION]` is taken
// as the tap that launched the application.
#include "platform/local_notifications.h"
#include "services/logger/logger_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

namespace tavirol {

// Shows one notification and reports taps on it.
class NotificationPresenter {
public:
    using TapSink = std::function<void(std::int64_t id, std::optional<QString> action)>;
    virtual ~NotificationPresenter() = default;
    // False when this presenter cannot show anything (the next one is tried).
    virtual bool show(const LocalNotificationRequest& request) = 0;
    virtual void withdraw(std::int64_t id) = 0;
    virtual void setTapSink(TapSink sink) = 0;
    // The categories and their actions, from the initialisation.
    virtual void setCategories(std::vector<LocalNotificationCategory> categories) { (void)categories; }
};

// Due notifications shown inside the window: the banner atop the root view reads this.
class NotificationBanners : public QObject, public NotificationPresenter {
    Q_OBJECT
public:
    static constexpr int kShownMs = 8000;
    // How long a banner stays before it leaves by itself (tests lengthen it).
    int shownMs() const { return shownMs_; }
    void setShownMs(int ms) { shownMs_ = ms; }
    bool show(const LocalNotificationRequest& request) override;
    void withdraw(std::int64_t id) override;
    void setTapSink(TapSink sink) override { sink_ = std::move(sink); }
    // The banner was clicked.
    void tap(std::int64_t id);
signals:
    void bannerRequested(qint64 id, const QString& title, const QString& body, const QString& picture);
    void bannerWithdrawn(qint64 id);

private:
    int shownMs_ = kShownMs;
    TapSink sink_;
};

extern const Pod<NotificationBanners> notificationBannersPod;

// The desktop notification server of the session bus (dbus_notification_presenter.h).
std::shared_ptr<NotificationPresenter> makeSessionBusPresenter();

// One entry of the schedule file, written and read.
QJsonObject notificationToJson(const LocalNotificationRequest& request);
std::optional<LocalNotificationRequest> notificationFromJson(const QJsonValue& value);
QJsonArray categoriesToJson(const std::vector<LocalNotificationCategory>& categories);
std::vector<LocalNotificationCategory> categoriesFromJson(const QJsonValue& value);
// "<folder>/schedule.lock", held while the schedule file is read or written.
QString scheduleLockFile(const QString& folder);
inline constexpr int kScheduleLockMs = 5000;

class DesktopLocalNotifications final : public QObject, public LocalNotifications {
    Q_OBJECT
public:
    // `presenters` are tried in order; `folder` defaults to "<support>/notifications".
    DesktopLocalNotifications(std::vector<std::shared_ptr<NotificationPresenter>> presenters, QString folder = {});
    ~DesktopLocalNotifications() override;

    QCoro::Task<void> initialize(std::vector<LocalNotificationCategory> categories, TapHandler onTap) override;
    std::optional<LocalNotificationResponse> takeLaunchResponse() override;
    QCoro::Task<void> schedule(LocalNotificationRequest request) override;
    QCoro::Task<void> cancel(std::int64_t id) override;
    QCoro::Task<std::vector<PendingLocalNotification>> pending() override;
    QCoro::Task<std::vector<std::int64_t>> shownIds() override;

    // The host's launch option "ID" or "ID:ACTION"; false when it is malformed.
    static bool parseOpenOption(const QString& text, std::int64_t* id, std::optional<QString>* action);
    void setLaunchOption(std::int64_t id, std::optional<QString> action);
    // Shows what is due now (the timer calls it; tests on a fake clock call it too).
    void showDue();
    // A tap handed over by a later start of the host ("--open-notification ID[:ACTION]").
    void deliverTap(std::int64_t id, std::optional<QString> action);
    QString scheduleFile() const;

private:
    void load();
    void saveSoon();
    void save();
    void arm();
    void onTap(std::int64_t id, std::optional<QString> action);

    std::vector<std::shared_ptr<NotificationPresenter>> presenters_;
    QString folder_;
    std::map<std::int64_t, LocalNotificationRequest> pending_;
    std::map<std::int64_t, LocalNotificationRequest> shown_;
    std::vector<LocalNotificationCategory> categories_;
    std::optional<std::pair<std::int64_t, std::optional<QString>>> launchOption_;
    TapHandler onTap_;
    QTimer timer_;
    bool savePending_ = false;
    DevLogger log_{QStringLiteral("local_notifications")};
};

}  // namespace tavirol
