/*
 * Puts the platform's notification facility behind one shared initialisation. Scheduling,
 * cancelling and listing first wait for init(), so the categories are registered and zone_ is set
 * before the facility gets a request. Taps, whether live or the one that launched the process,
 * pass through deliver() to the handler or wait in pendingTap_. A reminder's details travel as
 * JSON text in its payload, and ReminderLaunch decodes them when a tap comes back.
 */
#include "services/local_notifications/local_notifications_service.h"

#include "base/time/clock.h"
#include "services/app_open/app_open_tracker.h"
#include "services/firebase/analytics_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/messaging_service.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/home_launch_requests.h"
#include "shared/services/shared_run.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavirol {

const Pod<LocalNotificationsService> localNotificationsServicePod(
    [] { return std::make_shared<LocalNotificationsService>(); });
const Pod<HomeLaunchRequests> homeLaunchRequestsPod;

QString toString(LocalNotificationId id) {
    switch (id) {
        case LocalNotificationId::signUpReactivation: return QStringLiteral("LocalNotificationId.signUpReactivation");
    }
    return {};
}

// ---- payload ----

ReminderPayload ReminderPayload::of(const PlannedReminder& r) { return {reminderKindName(r.kind), r.variant, r.streak}; }

// The JSON writer quotes and escapes the kind. For kind x it gives {"k":"x"}; mid(5) drops the
// leading {"k": and chopped(1) the closing brace, which leaves "x" with its quotes.
QString ReminderPayload::encode() const {
    // Written by hand so the members keep their order.
    const QString kindJson = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("k"), kind}})
                                                   .toJson(QJsonDocument::Compact))
                                 .mid(5)
                                 .chopped(1);
    return QStringLiteral("{\"tavirol_reminder\":1,\"kind\":%1,\"variant\":%2,\"streak\":%3}")
        .arg(kindJson)
        .arg(variant)
        .arg(streak);
}

std::optional<ReminderPayload> ReminderPayload::decode(const std::optional<QString>& text) {
    // A cheap text test that spares parsing foreign payloads; the marker's value is still checked
    // after parsing.
    if (!text || !text->contains(kMarker)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // JSON numbers arrive as doubles, so a value counts as an integer when the round trip keeps
    // it: 3.0 passes, 2.5 becomes 2 and is refused.
    const auto isInteger = [](const QJsonValue& v) {
        if (!v.isDouble()) return false;
        const double d = v.toDouble();
        return d == static_cast<double>(static_cast<std::int64_t>(d));
    };
    // A missing marker reads as undefined, which is not a double, so it is refused here as well.
    if (!isInteger(o.value(kMarker)) || o.value(kMarker).toInteger() != 1) return std::nullopt;
    ReminderPayload p;
    // Absent members keep their defaults, an empty kind and zeros, while a present member of the
    // wrong type rejects the whole payload.
    if (o.contains(QStringLiteral("kind"))) {
        if (!o.value(QStringLiteral("kind")).isString()) return std::nullopt;
        p.kind = o.value(QStringLiteral("kind")).toString();
    }
    for (const auto& [key, field] : {std::pair{QStringLiteral("variant"), &p.variant}, std::pair{QStringLiteral("streak"), &p.streak}}) {
        if (!o.contains(key)) continue;
        if (!isInteger(o.value(key))) return std::nullopt;
        *field = o.value(key).toInteger();
    }
    return p;
}

// ---- service ----

QCoro::Task<void> LocalNotificationsService::init() {
    // A new run starts on the first call or after a finished run that failed; a run still going or
    // one that succeeded is shared.
    if (!init_ || (init_->done && init_->error)) {
        init_ = std::make_shared<SharedRun>();
        // The outcome reaches callers through the run, not through this task.
        auto starting = runInit(init_);
        (void)starting;
    }
    // The local copy keeps this run alive while waiting, even if a later init() replaces init_
    // after a failure.
    auto run = init_;
    co_await run->wait();
}

QCoro::Task<void> LocalNotificationsService::runInit(std::shared_ptr<SharedRun> run) {
    try {
        log_.info(QStringLiteral("Initializing LocalNotificationsService"));
        // The zone comes first because scheduling converts due times with zone_.
        auto zoning = setTimeZone();
        co_await zoning;
        auto& facility = localNotificationsPod();
        std::vector<LocalNotificationCategory> categories{
            {kStreakCategory, kSaveStreakAction, i18nServicePod().translate(QStringLiteral("reminders.save_streak"))}};
        auto initializing = facility.initialize(std::move(categories), [this](LocalNotificationResponse r) { deliver(std::move(r)); });
        co_await initializing;
        // The launching tap can come before setOnOpened(); deliver() then keeps it.
        if (auto launch = facility.takeLaunchResponse()) deliver(std::move(*launch));
        // MessagingService stores whether notifications are allowed in the user document.
        cloud_support::startDetached(
            [] () -> QCoro::Task<void> {
                // The lambda captures nothing, because the lambda object is gone while its
                // coroutine may still be suspended; messaging lives in the coroutine's own frame
                // across the await.
                MessagingService messaging;
                auto asking = messaging.hasPermissions();
                co_await asking;
            }(),
            log_, QStringLiteral("Reading the notification permission failed"));
        // Reached without waiting for the permission read, so neither its delay nor its failure
        // affects initialisation.
        run->finish(nullptr);
    } catch (...) {
        // The error is stored in the run, where init() also finds it and knows to start afresh.
        run->finish(std::current_exception());
    }
}

QCoro::Task<void> LocalNotificationsService::setTimeZone() {
    const QByteArray name = QTimeZone::systemTimeZoneId();
    QTimeZone zone(name);
    if (!zone.isValid()) {
        const int offset = QDateTime::currentDateTime().offsetFromUtc();
        // In a UTC+2 zone the offset is 7200 seconds. It is the offset in force now and does not
        // follow later daylight-saving changes.
        zone = QTimeZone(offset);
        log_.warning(QStringLiteral("Unknown time zone ") + QString::fromUtf8(name) +
                     QStringLiteral(", using the fixed offset ") + QString::number(offset) + QStringLiteral(" s"));
    }
    zone_ = zone;
    log_.info(QStringLiteral("Set Time Zone ") + QString::fromUtf8(zone.id()));
    co_return;
}

QCoro::Task<void> LocalNotificationsService::createReminderChannels() { co_return; }

QCoro::Task<void> LocalNotificationsService::scheduleReminder(QDateTime due, QString title, QString body, std::int64_t id,
                                                              std::optional<QString> attachment, QString payload,
                                                              std::optional<QString> picture,
                                                              std::optional<QDateTime> expiry) {
    auto initializing = init();
    co_await initializing;
    LocalNotificationRequest request;
    request.id = id;
    request.title = std::move(title);
    request.body = std::move(body);
    // Keeps the instant and changes only the zone it is expressed in: 12:00 UTC becomes 14:00 in a
    // UTC+2 zone.
    request.due = due.toTimeZone(zone_);
    request.expiry = expiry;
    request.payload = std::move(payload);
    request.picture = std::move(picture);
    request.attachment = std::move(attachment);
    request.thread = kThread;
    // Only a reminder with an expiry gets the category that runInit() registered with the
    // save-streak action.
    if (expiry) request.category = kStreakCategory;
    auto scheduling = localNotificationsPod().schedule(std::move(request));
    co_await scheduling;
}

QCoro::Task<void> LocalNotificationsService::cancel(std::int64_t id) {
    auto initializing = init();
    co_await initializing;
    auto cancelling = localNotificationsPod().cancel(id);
    co_await cancelling;
}

QCoro::Task<std::vector<std::int64_t>> LocalNotificationsService::shownIds() {
    auto initializing = init();
    co_await initializing;
    auto reading = localNotificationsPod().shownIds();
    co_return co_await reading;
}

QCoro::Task<std::vector<PendingLocalNotification>> LocalNotificationsService::allScheduledNotifications() {
    log_.info(QStringLiteral("Fetching all scheduled notifications"));
    auto initializing = init();
    co_await initializing;
    auto reading = localNotificationsPod().pending();
    co_return co_await reading;
}

void LocalNotificationsService::setOnOpened(OpenedHandler handler) {
    onOpened_ = std::move(handler);
    // An empty handler leaves the tap waiting. The tap is moved out and cleared before the call,
    // so a handler that calls setOnOpened() again does not receive it twice.
    if (onOpened_ && pendingTap_) {
        auto tap = std::move(*pendingTap_);
        pendingTap_.reset();
        onOpened_(std::move(tap));
    }
}

void LocalNotificationsService::deliver(LocalNotificationResponse response) {
    log_.info(QStringLiteral("Notification opened: %1 %2").arg(response.id).arg(response.action.value_or(QStringLiteral("tap"))));
    if (!onOpened_) {
        // There is one slot: a later tap replaces an earlier one still waiting.
        pendingTap_ = std::move(response);
        return;
    }
    onOpened_(std::move(response));
}

QCoro::Task<void> LocalNotificationsService::delayedNotification(QString title, QString body) {
    auto initializing = init();
    co_await initializing;
    log_.info(QStringLiteral("Scheduling delayed notification: ") + toString(LocalNotificationId::signUpReactivation) +
              QStringLiteral(", ") + title + QStringLiteral(", ") + body);
    LocalNotificationRequest request;
    // The fixed id is what lets cancelNotificationById() find this notification again.
    request.id = static_cast<std::int64_t>(LocalNotificationId::signUpReactivation);
    request.title = std::move(title);
    request.body = std::move(body);
    // The delay counts from after initialisation: 1800 seconds from 10:00 makes it due at 10:30.
    request.due = clockPod().now().addSeconds(kSignUpDelaySeconds).toLocal().toTimeZone(zone_);
    request.thread = QStringLiteral("com.tavirol.application");
    auto scheduling = localNotificationsPod().schedule(std::move(request));
    co_await scheduling;
}

QCoro::Task<void> LocalNotificationsService::cancelNotificationById() {
    const QString name = toString(LocalNotificationId::signUpReactivation);
    log_.info(QStringLiteral("Cancelling notification: ") + name);
    auto cancelling = cancel(static_cast<std::int64_t>(LocalNotificationId::signUpReactivation));
    co_await cancelling;
    log_.info(QStringLiteral("Notifications cancelled: ") + name);
}

// ---- taps ----

void ReminderLaunch::handle(const LocalNotificationResponse& response) {
    // Notifications without a valid reminder payload, such as the sign-up one, end here.
    const auto payload = ReminderPayload::decode(response.payload);
    if (!payload) return;
    const DevLogger log(QStringLiteral("local_notifications"));
    // Each step has its own try block, so a failed open note or analytics call does not keep the
    // lesson from being requested.
    try {
        appOpenTrackerPod().noteOpenedFrom(AppOpenSource::reminder);
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Noting a reminder open failed"), LogError(e));
    }
    try {
        // The surrounding catch covers failures while starting the call; the detached task gets
        // the same log and message for later ones.
        cloud_support::startDetached(
            analyticsServicePod().logReminderOpened(response.action.value_or(QStringLiteral("tap")), payload->kind,
                                                    payload->streak, payload->variant),
            log, QStringLiteral("Logging a reminder open failed"));
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Logging a reminder open failed"), LogError(e));
    }
    try {
        // A plain tap and an action button both lead to a lesson; the action changes only what
        // analytics records.
        homeLaunchRequestsPod().request(QStringLiteral("lesson"));
    } catch (const std::exception& e) {
        log.error(QStringLiteral("Opening a lesson from a reminder failed"), LogError(e));
    }
}

}  // namespace tavirol
