/*
 * Links the push-messaging client with the user document and the backend analytics. The system's
 * permission answer takes two paths: as a plain yes or no it goes into the document through
 * DbService, and as one of four states it goes to analytics through the reporter, which remembers
 * the last state taken. Token saves run at start, after a granted request and on each token
 * refresh. Much of the work is started detached, so callers get their answer before the document
 * or the analytics has been updated.
 */
#include "services/firebase/messaging_service.h"

#include "api/analytics/analytics_api.h"
#include "api/client_environment.h"
#include "platform/cloud_app.h"
#include "platform/cloud_identity.h"
#include "platform/key_value_store.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/db_service.h"
#include "services/firebase/firebase_service.h"

namespace tavirol {

// One shared object, so that watchers of the changed signal and callers of value work with the
// same kept answer.
const Pod<HasNotificationsPermission> hasNotificationsPermissionPod(
    [] { return std::make_shared<HasNotificationsPermission>(); });

// These texts are both sent to analytics and kept in the key-value store. Changing one makes a
// value stored earlier unreadable, and the state is then reported once more.
QString toStored(NotificationPermissionState state) {
    switch (state) {
    case NotificationPermissionState::granted: return QStringLiteral("granted");
    case NotificationPermissionState::denied: return QStringLiteral("denied");
    case NotificationPermissionState::provisional: return QStringLiteral("provisional");
    case NotificationPermissionState::notDetermined: return QStringLiteral("not_determined");
    }
    return {};
}

// Searches through toStored instead of holding a second table, so the two directions cannot drift
// apart. The match is exact: "not_determined" is found, "notDetermined" is not. A new state must
// be added to this list too, or its stored text reads back as nothing.
std::optional<NotificationPermissionState> notificationPermissionStateFromValue(const QString& text) {
    for (auto s : {NotificationPermissionState::granted, NotificationPermissionState::denied,
                   NotificationPermissionState::provisional, NotificationPermissionState::notDetermined})
        if (toStored(s) == text) return s;
    return std::nullopt;
}

NotificationPermissionState permissionStateOf(PushAuthorizationStatus status) {
    switch (status) {
    case PushAuthorizationStatus::authorized: return NotificationPermissionState::granted;
    case PushAuthorizationStatus::denied: return NotificationPermissionState::denied;
    case PushAuthorizationStatus::provisional: return NotificationPermissionState::provisional;
    case PushAuthorizationStatus::notDetermined: return NotificationPermissionState::notDetermined;
    }
    // Reached only by a status outside the four cases; it then counts as not yet asked.
    return NotificationPermissionState::notDetermined;
}

QString toStored(NotificationPermissionSource source) {
    switch (source) {
    case NotificationPermissionSource::appStart: return QStringLiteral("app_start");
    case NotificationPermissionSource::onboarding: return QStringLiteral("onboarding");
    case NotificationPermissionSource::settings: return QStringLiteral("settings");
    }
    return {};
}

// --- reporter -----------------------------------------------------------------------------

QCoro::Task<void> NotificationPermissionReporter::reportIfChanged(NotificationPermissionState state) {
    try {
        const auto stored = keyValueStorePod().getString(kLastReportedKey);
        // A missing entry and an unknown text both become nothing, which equals no state, so the
        // comparison below lets the report through. With "denied" stored and granted now, the
        // event is sent; once it is taken, the next check finds "granted" and stops.
        const auto last = stored ? notificationPermissionStateFromValue(*stored) : std::nullopt;
        if (last == state) co_return;
        // report handles its own failures, so the catch below is there for reading the store.
        co_await report(state, NotificationPermissionSource::appStart);
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Checking the notification permission failed"), e);
    }
}

// Sends without comparing with the last state, so an answer given in the onboarding or the
// settings is reported even when nothing changed.
QCoro::Task<void> NotificationPermissionReporter::report(NotificationPermissionState state, NotificationPermissionSource source) {
    try {
        Json data = Json::object();
        data["state"] = toStored(state).toStdString();
        data["source"] = toStored(source).toStdString();
        auto tracking = analyticsApiPod().trackEvent(MobileAnalyticsEventRequest(
            MobileAnalyticsEventName::notificationPermission, std::nullopt, std::nullopt, std::move(data)));
        const bool taken = co_await std::move(tracking);
        // Not taken: nothing stored, so the next start or return to the foreground reports again.
        if (taken) keyValueStorePod().setString(kLastReportedKey, toStored(state));
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Reporting the notification permission failed"), e);
    }
}

// --- messaging ------------------------------------------------------------------------------

QCoro::Task<void> MessagingService::init() {
    // The token and the permission go into the signed-in user's document. A start with
    // nobody signed in (a new user) has no document yet; each sign-in stores the token then.
    if (cloudIdentityPod().currentUser())
        cloud_support::startDetached(generateAndSaveFcmToken(), log_, QStringLiteral("Saving the push token failed"));
    else
        log_.info(QStringLiteral("push token not stored at start: nobody is signed in yet"));

    auto push = pushMessagingPod.get();
    // The handler captures nothing and so does not depend on the lifetime of this
    // MessagingService; that is also why it makes its own logger.
    push->setBackgroundHandler([](const Json&) {
        // A message in the background only needs the cloud app to exist.
        if (cloudAppPod().isStarted()) return;
        const DevLogger log(QStringLiteral("firebase_messaging_service"));
        // Reading the options can throw before any task exists, and startDetached could not see
        // that failure; this try catches it.
        try {
            // The options are a parameter and not a capture: the lambda object dies at the end of
            // this statement, while parameters live in the coroutine's own frame until it
            // finishes.
            cloud_support::startDetached(
            [](CloudAppOptions options) -> QCoro::Task<void> { co_await cloudAppPod().initializeDefault(std::move(options)); }(
                firebaseServicePod().appOptions()),
            log, QStringLiteral("Starting the cloud app failed"));
        } catch (const std::exception& e) {
            log.warning(QStringLiteral("Starting the cloud app failed"), e);
        }
    });
    // The client is both sender and context, so these connections last as long as the client,
    // whatever happens to this service.
    QObject::connect(push.get(), &PushMessaging::messageOpenedApp, push.get(),
                     [](const Json& data) { handleMessageOpenedApp(data); });
    QObject::connect(push.get(), &PushMessaging::tokenRefreshed, push.get(), [](const QString& token) {
        const DevLogger log(QStringLiteral("firebase_messaging_service"));
        log.info(QStringLiteral("FCM token refreshed: ") + token);
        cloud_support::startDetached(dbServicePod().saveFcmToken(token), log, QStringLiteral("Saving the push token failed"));
    });
    co_return;
}

void MessagingService::handleMessageOpenedApp(const Json& data) {
    if (!data.is_object()) return;
    const auto it = data.find("logId");
    // Data with {"logId": 42} is ignored, since the id must be text.
    if (it == data.end() || !it->is_string()) return;
    const QString logId = QString::fromStdString(it->get<std::string>());
    if (logId.isEmpty()) return;
    cloud_support::startDetached(dbServicePod().markNotificationAsOpened(logId),
                                 DevLogger(QStringLiteral("firebase_messaging_service")),
                                 QStringLiteral("Marking the notification opened failed"));
}

// Asking has a side effect: each call also writes the answer into the user document, without
// waiting for that write. Provisional permission counts as not allowed here.
QCoro::Task<bool> MessagingService::hasPermissions() {
    const auto status = co_await pushMessagingPod().authorizationStatus();
    const bool allowed = status == PushAuthorizationStatus::authorized;
    cloud_support::startDetached(dbServicePod().updateNotificationPermission(allowed), log_,
                                 QStringLiteral("Storing the notification permission failed"));
    co_return allowed;
}

QCoro::Task<bool> MessagingService::requestNotificationPermission(std::optional<NotificationPermissionSource> source) {
    const auto status = co_await pushMessagingPod().requestPermission();
    if (source) {
        // Shared ownership passes into the coroutine as a parameter, because the report may still
        // be running, and using the reporter's logger, after this method has returned.
        auto reporter = std::make_shared<NotificationPermissionReporter>();
        cloud_support::startDetached(
            [](std::shared_ptr<NotificationPermissionReporter> r, NotificationPermissionState s,
               NotificationPermissionSource src) -> QCoro::Task<void> { co_await r->report(s, src); }(
                reporter, permissionStateOf(status), *source),
            log_, QStringLiteral("Reporting the notification permission failed"));
    }
    // Analytics gets the finer state, the document and the caller only this flag: a provisional
    // answer is reported as "provisional" but stored and returned as false.
    const bool allowed = status == PushAuthorizationStatus::authorized;
    cloud_support::startDetached(dbServicePod().updateNotificationPermission(allowed), log_,
                                 QStringLiteral("Storing the notification permission failed"));
    if (allowed) {
        if (const auto token = co_await pushMessagingPod().token()) {
            co_await dbServicePod().saveFcmToken(*token);
            co_return true;
        }
    }
    log_.info(QStringLiteral("Token not saved (either permission denied or token is null)."));
    // A grant without a push token (the desktop has no push channel; a phone may get its
    // token later) still lets local reminders through: the system's answer decides.
    co_return allowed;
}

QCoro::Task<void> MessagingService::generateAndSaveFcmToken() {
    // The check comes first so that no token is fetched or saved without permission; it also
    // brings the document's permission field up to date.
    if (!co_await hasPermissions()) co_return;
    if (const auto token = co_await pushMessagingPod().token()) co_await dbServicePod().saveFcmToken(*token);
}

// Call it while the user is still signed in and await it before signing out, because DbService
// works on the signed-in user's document.
QCoro::Task<void> MessagingService::deleteCurrentFcmToken() {
    if (const auto token = co_await pushMessagingPod().token()) co_await dbServicePod().deleteFcmTokenFromList(*token);
}

QCoro::Task<void> MessagingService::setTimeZone() {
    const QString zone = deviceContextSourcePod().timeZoneName();
    // Not awaited, so the log line below says which zone was handed over, not that it was stored.
    cloud_support::startDetached(dbServicePod().saveTimeZone(zone), log_, QStringLiteral("Saving the time zone failed"));
    log_.info(QStringLiteral("Set Time Zone ") + zone);
    co_return;
}

QCoro::Task<void> MessagingService::reportPermissionIfChanged() {
    try {
        // Asks the client directly instead of through hasPermissions, which would also write to
        // the user document and reduce the status to yes or no.
        const auto status = co_await pushMessagingPod().authorizationStatus();
        // A local object is enough here because the report is awaited before it goes out of scope.
        NotificationPermissionReporter reporter;
        auto reporting = reporter.reportIfChanged(permissionStateOf(status));
        co_await std::move(reporting);
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Reading the notification permission failed"), e);
    }
}

// --- watched permission ------------------------------------------------------------------------

QCoro::Task<bool> HasNotificationsPermission::value() {
    // Tests whether an answer is kept, not what it is: a kept false is returned without asking the
    // system again.
    if (value_) {
        const bool known = *value_;  // a copy: co_return moves from the lvalue it is given
        co_return known;
    }
    // The first call therefore also emits changed.
    co_return co_await refresh();
}

QCoro::Task<bool> HasNotificationsPermission::refresh() {
    MessagingService messaging;
    const bool allowed = co_await messaging.hasPermissions();
    // Set before the signal, so a watcher that calls current in its slot reads the new answer. The
    // signal is sent even when the answer is the same as before.
    value_ = allowed;
    emit changed(allowed);
    co_return allowed;
}

// Tells no watcher; current gives nothing until the next value or refresh has its answer.
void HasNotificationsPermission::invalidate() { value_.reset(); }

}  // namespace tavirol
