#pragma once
// The reminders agent: a window-less mode of the host ("tavirol --reminders-agent") that the
// session starts at login (an autostart entry the host writes) and the host starts when it
// quits. While no host of the same data folder runs, it shows the notifications of
// "<support>/notifications/schedule.json" that fall due through the notification server and
// moves each to the file's shown list, under the lock "schedule.lock", so each is shown
// once: by the agent, or by the application when it runs. A due notification more than
// kLateLimitMs late (the machine was off) is dropped, unless its expiry (the end of a
// streak's day) is still ahead. A click starts the host with
// "--open-notification ID[:ACTION]", which a running host takes over. The agent ends when
// nothing is pending and nothing it showed is still open to a click, or when the folder is
// gone.
#include "platform/desktop_local_notifications.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <map>

namespace tavirol {

class ReminderAgent final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLateLimitMs = 60LL * 60 * 1000;
    // The longest wait between two looks at the file.
    static constexpr int kPollMs = 30'000;
    // How long a shown notification without an expiry keeps the agent for its click.
    static constexpr qint64 kOpenMs = 12LL * 60 * 60 * 1000;

    struct Options {
        QString folder;                                  // "<support>/notifications"
        std::shared_ptr<NotificationPresenter> presenter;
        std::function<QDateTime()> now;
        std::function<bool()> hostRuns;                  // a host of the same data runs
        std::function<void(const QStringList&)> openHost;  // starts the host with these arguments
    };
    explicit ReminderAgent(Options options);
    ~ReminderAgent() override;

    // Shows what is due now; the identifiers shown.
    std::vector<std::int64_t> showDue();
    // Looks at the file now and then after each due time (at most kPollMs apart).
    void start();
    // Whether the agent still has work: something pending, or a shown notification of this
    // run that a click may still reach.
    bool hasWork() const;

signals:
    void finished();

private:
    void tick();
    void onTap(std::int64_t id, std::optional<QString> action);

    Options o_;
    QTimer timer_;
    std::optional<QDateTime> nextDue_;
    bool pendingLeft_ = false;
    // Shown by this run, with the time until which a click may still come.
    std::map<std::int64_t, QDateTime> open_;
    DevLogger log_{QStringLiteral("reminders_agent")};
};

}  // namespace tavirol
