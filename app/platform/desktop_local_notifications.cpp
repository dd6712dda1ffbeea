/*
 * Schedules local notifications inside the running process and keeps them in a JSON file across
 * restarts. A request waits in pending_ until a single timer, armed for the nearest due or expiry
 * time, calls showDue(), which hands it to the first presenter that accepts it and moves it to
 * shown_. Taps come back through the presenters' sinks to onTap(), which looks up the payload in
 * shown_ and calls the handler given to initialize(). Changes to the lists are followed by
 * saveSoon(), which gathers them into one write, and by arm() where the next wake-up may have come
 * closer.
 */
#include "platform/desktop_local_notifications.h"

#include "base/time/clock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLockFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace tavirol {

const Pod<LocalNotifications> localNotificationsPod;
const Pod<NotificationBanners> notificationBannersPod([] { return std::make_shared<NotificationBanners>(); });

// Returning true ends the search for a presenter in showDue(), so a presenter placed after this
// one is not asked.
bool NotificationBanners::show(const LocalNotificationRequest& request) {
    emit bannerRequested(request.id, request.title, request.body, request.picture.value_or(QString()));
    return true;
}

void NotificationBanners::withdraw(std::int64_t id) { emit bannerWithdrawn(id); }

// No action id means the banner itself was tapped, not a button on it. Nothing happens while no
// sink is set, as after the scheduler has been destroyed.
void NotificationBanners::tap(std::int64_t id) {
    if (sink_) sink_(id, std::nullopt);
}

// The inverse of notificationFromJson(). Times are stored as milliseconds since the epoch, which
// do not shift with the time zone; "dueLocal" repeats the due time in readable form and is not
// read back. Optional fields are written only when set, because the reader takes a present key as
// a set value.
QJsonObject notificationToJson(const LocalNotificationRequest& r) {
    QJsonObject o{{QStringLiteral("id"), static_cast<qint64>(r.id)},
                  {QStringLiteral("title"), r.title},
                  {QStringLiteral("body"), r.body},
                  {QStringLiteral("due"), r.due.toMSecsSinceEpoch()},
                  {QStringLiteral("dueLocal"), r.due.toString(Qt::ISODate)},
                  {QStringLiteral("payload"), r.payload},
                  {QStringLiteral("thread"), r.thread}};
    if (r.expiry) o.insert(QStringLiteral("expiry"), r.expiry->toMSecsSinceEpoch());
    if (r.picture) o.insert(QStringLiteral("picture"), *r.picture);
    if (r.attachment) o.insert(QStringLiteral("attachment"), *r.attachment);
    if (r.category) o.insert(QStringLiteral("category"), *r.category);
    return o;
}

std::optional<LocalNotificationRequest> notificationFromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    // The id and due time are required, since an entry cannot be keyed or timed without them.
    // isDouble() is true for any JSON number, whole ones included; missing texts just become
    // empty.
    if (!o.value(QStringLiteral("id")).isDouble() || !o.value(QStringLiteral("due")).isDouble()) return std::nullopt;
    LocalNotificationRequest r;
    r.id = o.value(QStringLiteral("id")).toInteger();
    r.title = o.value(QStringLiteral("title")).toString();
    r.body = o.value(QStringLiteral("body")).toString();
    r.due = QDateTime::fromMSecsSinceEpoch(o.value(QStringLiteral("due")).toInteger());
    r.payload = o.value(QStringLiteral("payload")).toString();
    r.thread = o.value(QStringLiteral("thread")).toString();
    if (o.contains(QStringLiteral("expiry")))
        r.expiry = QDateTime::fromMSecsSinceEpoch(o.value(QStringLiteral("expiry")).toInteger());
    if (o.contains(QStringLiteral("picture"))) r.picture = o.value(QStringLiteral("picture")).toString();
    if (o.contains(QStringLiteral("attachment"))) r.attachment = o.value(QStringLiteral("attachment")).toString();
    if (o.contains(QStringLiteral("category"))) r.category = o.value(QStringLiteral("category")).toString();
    return r;
}

QJsonArray categoriesToJson(const std::vector<LocalNotificationCategory>& categories) {
    QJsonArray out;
    for (const auto& c : categories)
        out.push_back(QJsonObject{{QStringLiteral("id"), c.id},
                                  {QStringLiteral("action"), c.actionId},
                                  {QStringLiteral("actionTitle"), c.actionTitle}});
    return out;
}

// A value that is not an array gives an empty list, and entries without a text id are skipped.
std::vector<LocalNotificationCategory> categoriesFromJson(const QJsonValue& value) {
    std::vector<LocalNotificationCategory> out;
    for (const auto& v : value.toArray()) {
        const QJsonObject o = v.toObject();
        if (!o.value(QStringLiteral("id")).isString()) continue;
        out.push_back({o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("action")).toString(),
                       o.value(QStringLiteral("actionTitle")).toString()});
    }
    return out;
}

// The lock is a file of its own, beside the schedule, because saving replaces schedule.json by a
// rename.
QString scheduleLockFile(const QString& folder) { return folder + QStringLiteral("/schedule.lock"); }

// Loading comes last because it arms the timer and may queue a save, so the folder, the timer and
// its connection must be ready by then. Taps can arrive from here on, but reach no handler until
// initialize() sets one.
DesktopLocalNotifications::DesktopLocalNotifications(std::vector<std::shared_ptr<NotificationPresenter>> presenters,
                                                     QString folder)
    : presenters_(std::move(presenters)), folder_(std::move(folder)) {
    if (folder_.isEmpty())
        folder_ = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/notifications");
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &DesktopLocalNotifications::showDue);
    for (const auto& p : presenters_)
        p->setTapSink([this](std::int64_t id, std::optional<QString> action) { onTap(id, std::move(action)); });
    load();
}

// The presenters are shared and may live longer, and their sinks hold a pointer to this object, so
// they are cleared first. A queued save would no longer run once the object is gone, so it is done
// here.
DesktopLocalNotifications::~DesktopLocalNotifications() {
    for (const auto& p : presenters_) p->setTapSink({});
    if (savePending_) save();
}

QString DesktopLocalNotifications::scheduleFile() const { return folder_ + QStringLiteral("/schedule.json"); }

void DesktopLocalNotifications::load() {
    // The reminders agent writes the file too, while no application runs.
    QLockFile lock(scheduleLockFile(folder_));
    // The folder must exist before the lock file can be made in it. The lock is waited for only up
    // to the limit and the file is read even without it; once taken, it is held until the function
    // returns.
    if (QDir().mkpath(folder_)) lock.tryLock(kScheduleLockMs);
    QFile file(scheduleFile());
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        log_.error(QStringLiteral("Reading the notification schedule failed"), LogError(file.errorString()));
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QDateTime now = clockPod().now().toLocal();
    bool dropped = false;
    for (const auto& v : doc.object().value(QStringLiteral("pending")).toArray()) {
        auto r = notificationFromJson(v);
        if (!r) continue;
        // What fell due while the application was closed is not shown late: started at 9:05, a
        // notification due at 9:00 is dropped and one due at 9:10 is kept.
        if (r->due <= now) {
            log_.info(QStringLiteral("Dropped notification %1, due %2 while the application was closed")
                          .arg(r->id)
                          .arg(r->due.toString(Qt::ISODate)));
            dropped = true;
            continue;
        }
        pending_[r->id] = std::move(*r);
    }
    categories_ = categoriesFromJson(doc.object().value(QStringLiteral("categories")));
    // Shown entries are restored so that a tap after a restart still finds its payload; those past
    // their expiry are left out.
    for (const auto& v : doc.object().value(QStringLiteral("shown")).toArray())
        if (auto r = notificationFromJson(v); r && (!r->expiry || *r->expiry > now)) shown_[r->id] = std::move(*r);
    if (dropped) saveSoon();
    arm();
}

// Several changes before the event loop runs again lead to one write: the first queues the save
// and sets the flag, the others see the flag and return.
void DesktopLocalNotifications::saveSoon() {
    if (savePending_) return;
    savePending_ = true;
    QMetaObject::invokeMethod(this, [this] { save(); }, Qt::QueuedConnection);
}

void DesktopLocalNotifications::save() {
    if (!savePending_) return;
    // Cleared before writing, so a failed write is logged and not repeated until the next change
    // asks for a save. The lists in memory are unaffected.
    savePending_ = false;
    QJsonArray pending;
    for (const auto& [id, r] : pending_) pending.push_back(notificationToJson(r));
    QJsonArray shown;
    for (const auto& [id, r] : shown_) shown.push_back(notificationToJson(r));
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("pending"), pending},
                                                      {QStringLiteral("shown"), shown},
                                                      {QStringLiteral("categories"), categoriesToJson(categories_)}})
                                .toJson();
    if (!QDir().mkpath(folder_)) {
        log_.error(QStringLiteral("Writing the notification schedule failed"), LogError(QStringLiteral("no folder")));
        return;
    }
    QLockFile lock(scheduleLockFile(folder_));
    // Waits for the other writer only up to the limit, so a lock that is never released cannot
    // stop saving. The lock lasts to the end of the function and so covers the commit.
    if (!lock.tryLock(kScheduleLockMs)) log_.warning(QStringLiteral("The notification schedule stays locked; written all the same"));
    QSaveFile file(scheduleFile());
    // The steps run in order and stop at the first failure. Without a successful commit() the
    // previous schedule stays in place, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit())
        log_.error(QStringLiteral("Writing the notification schedule failed"), LogError(file.errorString()));
}

// Sets the one timer to the earliest due time in pending_ or expiry in shown_, or stops it when
// there is neither. Starting it again replaces the earlier wait, so it can be called after any
// change.
void DesktopLocalNotifications::arm() {
    std::optional<QDateTime> next;
    for (const auto& [id, r] : pending_)
        if (!next || r.due < *next) next = r.due;
    for (const auto& [id, r] : shown_)
        if (r.expiry && (!next || *r.expiry < *next)) next = *r.expiry;
    if (!next) {
        timer_.stop();
        return;
    }
    // A time already past gives 0, which fires as soon as the event loop runs.
    const qint64 ms = std::max<qint64>(0, next->toMSecsSinceEpoch() - clockPod().now().millis());
    // The wait is cut to one day, 86,400,000 ms. A reminder 30 days off needs 2,592,000,000 ms,
    // more than an int holds; showDue() then wakes daily, finds nothing due and arms again,
    // measuring against the clock each time.
    timer_.start(static_cast<int>(std::min<qint64>(ms, 24LL * 3600 * 1000)));
}

// Withdraws what has expired, then shows what is due. It decides by the clock and not by why it
// was called, so an early or extra call does no harm.
void DesktopLocalNotifications::showDue() {
    const QDateTime now = clockPod().now().toLocal();
    bool changed = false;
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->second.expiry && *it->second.expiry <= now) {
            for (const auto& p : presenters_) p->withdraw(it->first);
            it = shown_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Due entries are taken out of pending_ first and shown afterwards, so presenters are not
    // called while that list is being walked.
    std::vector<LocalNotificationRequest> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.due <= now) {
            due.push_back(std::move(it->second));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // The list is keyed by id, not by time, so several entries due at once are put in order: id 7
    // due at 9:59 comes before id 3 due at 10:00.
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
    for (auto& r : due) {
        changed = true;
        bool presented = false;
        // The assignment inside the condition is intended: it records the answer and stops at the
        // first presenter that accepts.
        for (const auto& p : presenters_)
            if ((presented = p->show(r))) break;
        if (!presented) log_.warning(QStringLiteral("No way to show notification %1").arg(r.id));
        // Recorded even when no presenter accepted it, so it does not come due again.
        shown_[r.id] = std::move(r);
    }
    if (changed) saveSoon();
    // The timer is single-shot, so it has to be set again even when nothing changed.
    arm();
}

QCoro::Task<void> DesktopLocalNotifications::initialize(std::vector<LocalNotificationCategory> categories, TapHandler onTap) {
    for (const auto& p : presenters_) p->setCategories(categories);
    // Kept in the file for the reminders agent, which shows the same actions.
    if (categories != categories_) {
        categories_ = categories;
        saveSoon();
    }
    // Set before showDue(), so that a tap on something shown there already has a handler.
    // showDue() also catches what fell due since the constructor loaded the file.
    onTap_ = std::move(onTap);
    showDue();
    co_return;
}

// Reads "id" or "id:action". "42" and "42:default" both give id 42 with no action, and "42:later"
// gives the action "later"; "42:", "-1" and "x" are refused. The outputs are written only on
// success, so a refused text leaves them untouched.
bool DesktopLocalNotifications::parseOpenOption(const QString& text, std::int64_t* id, std::optional<QString>* action) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString idText = colon < 0 ? text : text.left(colon);
    bool ok = false;
    const qint64 value = idText.toLongLong(&ok);
    if (!ok || value < 0) return false;
    std::optional<QString> chosen;
    if (colon >= 0) {
        chosen = text.mid(colon + 1);
        if (chosen->isEmpty()) return false;
        if (*chosen == QLatin1String("default")) chosen.reset();
    }
    *id = value;
    *action = chosen;
    return true;
}

void DesktopLocalNotifications::setLaunchOption(std::int64_t id, std::optional<QString> action) {
    launchOption_ = std::pair{id, std::move(action)};
}

// Gives the response once; later calls get nullopt until another option is set. The payload is
// empty if the id is not among the shown entries.
std::optional<LocalNotificationResponse> DesktopLocalNotifications::takeLaunchResponse() {
    if (!launchOption_) return std::nullopt;
    // A copy, not a reference, because the next line clears the option it is read from.
    const auto [id, action] = *launchOption_;
    launchOption_.reset();
    QString payload;
    if (auto it = shown_.find(id); it != shown_.end()) payload = it->second.payload;
    return LocalNotificationResponse{id, action, payload};
}

// Scheduling an id again replaces the waiting request. A due time that is invalid or not later
// than now is refused before anything changes, and the error reaches the caller through the task.
QCoro::Task<void> DesktopLocalNotifications::schedule(LocalNotificationRequest request) {
    if (!request.due.isValid() || request.due <= clockPod().now().toLocal())
        throw LocalNotificationsError(QStringLiteral("The due time of notification %1 is not in the future").arg(request.id));
    // Keeps the id out of both lists at once; otherwise the old entry's expiry could still act on
    // the new request.
    shown_.erase(request.id);
    pending_[request.id] = std::move(request);
    saveSoon();
    arm();
    co_return;
}

// Works on waiting and shown notifications alike, and an unknown id is ignored without a write.
// Presenters are asked to withdraw only what had been shown.
QCoro::Task<void> DesktopLocalNotifications::cancel(std::int64_t id) {
    const bool wasPending = pending_.erase(id) > 0;
    const bool wasShown = shown_.erase(id) > 0;
    if (wasShown)
        for (const auto& p : presenters_) p->withdraw(id);
    if (wasPending || wasShown) {
        saveSoon();
        arm();
    }
    co_return;
}

QCoro::Task<std::vector<PendingLocalNotification>> DesktopLocalNotifications::pending() {
    std::vector<PendingLocalNotification> out;
    for (const auto& [id, r] : pending_) out.push_back({id, r.title, r.body, r.payload});
    co_return out;
}

// These are the entries recorded as shown, including ones restored from the file, and not an
// answer from the presenters.
QCoro::Task<std::vector<std::int64_t>> DesktopLocalNotifications::shownIds() {
    std::vector<std::int64_t> out;
    for (const auto& [id, r] : shown_) out.push_back(id);
    co_return out;
}

// Entry for taps that do not come through a presenter's sink; they are handled the same way.
void DesktopLocalNotifications::deliverTap(std::int64_t id, std::optional<QString> action) { onTap(id, std::move(action)); }

void DesktopLocalNotifications::onTap(std::int64_t id, std::optional<QString> action) {
    QString payload;
    // The payload has to be read before the entry is erased below. An unknown id still reaches the
    // handler, with an empty payload.
    if (auto it = shown_.find(id); it != shown_.end()) payload = it->second.payload;
    // All presenters are asked, because which one showed the notification is not recorded.
    for (const auto& p : presenters_) p->withdraw(id);
    if (shown_.erase(id) > 0) saveSoon();
    // Called last, so the handler finds the entry gone and may schedule the same id again. The
    // timer is not set anew: a wake-up for the removed entry finds nothing and arms for the next
    // one.
    if (onTap_) onTap_(LocalNotificationResponse{id, std::move(action), payload});
}

}  // namespace tavirol
