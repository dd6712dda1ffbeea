/*
 * Shows due notifications from the schedule file and decides how long the process must live. tick
 * runs showDue, which rebuilds nextDue_ and pendingLeft_ from the file and updates open_, then
 * either emits finished or starts the one-shot timer again. Taps come back from the presenter to
 * onTap, which closes the entry and may end the agent too. The folder, the lock and the host are
 * looked at anew in each pass, since other processes can change them.
 */
#include "platform/reminder_agent.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>

namespace tavirol {

ReminderAgent::ReminderAgent(Options options) : o_(std::move(options)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReminderAgent::tick);
    if (o_.presenter)
        o_.presenter->setTapSink([this](std::int64_t id, std::optional<QString> action) { onTap(id, std::move(action)); });
}

ReminderAgent::~ReminderAgent() {
    // The presenter is shared and may outlive the agent, and its tap sink holds a pointer to this
    // object.
    if (o_.presenter) o_.presenter->setTapSink({});
}

std::vector<std::int64_t> ReminderAgent::showDue() {
    std::vector<std::int64_t> shownNow;
    nextDue_.reset();
    pendingLeft_ = false;
    const QDateTime now = o_.now();
    for (auto it = open_.begin(); it != open_.end();) {
        // The time for a click has passed: the notification is taken down and no longer keeps the
        // agent running. This happens even when the file turns out to be locked.
        if (it->second <= now) {
            o_.presenter->withdraw(it->first);
            it = open_.erase(it);
        } else {
            ++it;
        }
    }
    if (!QDir(o_.folder).exists()) return shownNow;
    QLockFile lock(scheduleLockFile(o_.folder));
    if (!lock.tryLock(kScheduleLockMs)) {
        log_.warning(QStringLiteral("The notification schedule is locked"));
        // The file's content is unknown here, so work is assumed; the agent stays and looks again
        // after kPollMs.
        pendingLeft_ = true;
        return shownNow;
    }
    // The application shows its own notifications while it runs.
    if (o_.hostRuns && o_.hostRuns()) {
        // The agent keeps polling beside a running host, so that it can take over once the host is
        // gone.
        pendingLeft_ = true;
        return shownNow;
    }
    QFile file(o_.folder + QStringLiteral("/schedule.json"));
    if (!file.open(QIODevice::ReadOnly)) return shownNow;
    QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    o_.presenter->setCategories(categoriesFromJson(doc.value(QStringLiteral("categories"))));
    QJsonArray pending;
    QJsonArray shown = doc.value(QStringLiteral("shown")).toArray();
    std::vector<LocalNotificationRequest> due;
    bool changed = false;
    for (const QJsonValue& v : doc.value(QStringLiteral("pending")).toArray()) {
        const auto r = notificationFromJson(v);
        if (!r) continue;
        if (r->due > now) {
            pending.push_back(v);
            if (!nextDue_ || r->due < *nextDue_) nextDue_ = r->due;
            continue;
        }
        changed = true;
        // Without an expiry the limit is one hour: due at 08:00, it is still shown at 08:45 but
        // dropped at 09:01. An expiry replaces that limit, so one at midnight still allows showing
        // at 21:00.
        const bool stillMeant = r->expiry ? *r->expiry > now : r->due.msecsTo(now) <= kLateLimitMs;
        if (!stillMeant) {
            log_.info(QStringLiteral("Dropped notification %1, due %2, too late to show").arg(r->id).arg(r->due.toString(Qt::ISODate)));
            continue;
        }
        due.push_back(*r);
    }
    pendingLeft_ = !pending.isEmpty();
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
    for (const LocalNotificationRequest& r : due) {
        // One entry per identifier in the shown list.
        for (qsizetype i = shown.size() - 1; i >= 0; --i)
            if (shown.at(i).toObject().value(QStringLiteral("id")).toInteger() == r.id) shown.removeAt(i);
        // Listed as shown before the presenter is asked, so a notification it cannot show is not
        // tried again in the next pass.
        shown.push_back(notificationToJson(r));
        if (!o_.presenter->show(r)) {
            log_.warning(QStringLiteral("No way to show notification %1").arg(r.id));
            continue;
        }
        log_.info(QStringLiteral("Showed notification %1").arg(r.id));
        open_[r.id] = r.expiry ? *r.expiry : now.addMSecs(kOpenMs);
        shownNow.push_back(r.id);
    }
    if (!changed) return shownNow;
    doc.insert(QStringLiteral("pending"), pending);
    doc.insert(QStringLiteral("shown"), shown);
    // QSaveFile replaces the old file at commit, so a reader does not meet a half-written
    // schedule.
    QSaveFile out(file.fileName());
    const QByteArray data = QJsonDocument(doc).toJson();
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit())
        log_.error(QStringLiteral("Writing the notification schedule failed"), LogError(out.errorString()));
    return shownNow;
}

bool ReminderAgent::hasWork() const { return pendingLeft_ || !open_.empty(); }

void ReminderAgent::start() { tick(); }

void ReminderAgent::tick() {
    showDue();
    if (!QDir(o_.folder).exists() || !hasWork()) {
        log_.info(QStringLiteral("Nothing left to show"));
        emit finished();
        return;
    }
    qint64 wait = kPollMs;
    // Due in 12 seconds waits 12000 ms, due in five minutes waits kPollMs (30000), and a time
    // already past waits 0.
    if (nextDue_) wait = std::clamp<qint64>(o_.now().msecsTo(*nextDue_), 0, kPollMs);
    timer_.start(static_cast<int>(wait));
}

void ReminderAgent::onTap(std::int64_t id, std::optional<QString> action) {
    open_.erase(id);
    o_.presenter->withdraw(id);
    // Identifier 7 gives "7", and with the action "done" it gives "7:done".
    const QString option = QString::number(id) + (action ? QLatin1Char(':') + *action : QString());
    log_.info(QStringLiteral("Notification %1 opened").arg(option));
    if (o_.openHost) o_.openHost({QStringLiteral("--open-notification"), option});
    // The application takes it from here; the agent ends once nothing else waits.
    if (!hasWork()) emit finished();
}

}  // namespace tavirol
