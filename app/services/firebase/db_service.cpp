/*
 * Keeps the signed-in user's document in the cloud store: creates it, reads it back, changes
 * single fields and removes it. The profile setters build one or two fields and pass them to
 * setProfileField(), which creates a missing document first and then merges the fields with common
 * stamps such as the update time. Push tokens and the opened mark of notification logs are changed
 * with update() instead. A user's document is named by the user id, which must be a single path
 * segment. The coroutines hold a shared pointer to the service, since a caller may drop it during
 * a wait.
 */
#include "services/firebase/db_service.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"
#include "platform/package_info.h"
#include "platform/vendor_id.h"
#include "services/firebase/cloud_functions_service.h"
#include "services/firebase/cloud_support.h"
#include "services/firebase/firebase_service.h"
#include "services/firebase/remote_config.h"

#include <QDateTime>

namespace tavirol {

const Pod<DbService> dbServicePod([] { return std::make_shared<DbService>(); });

QCoro::Task<QString> DbServiceDeviceIdSource::deviceId() { co_return dbServicePod().deviceId(); }

namespace {
Json text(const QString& value) { return Json(value.toStdString()); }
std::string key(const QString& name) { return name.toStdString(); }

using Fields = std::vector<std::pair<QString, Json>>;
Fields field(const char* name, Json value) {
    Fields out;
    out.emplace_back(QString::fromUtf8(name), std::move(value));
    return out;
}

std::optional<CloudUser> signedInUser() { return cloudIdentityPod().currentUser(); }

// Accepts a stored timestamp or an ISO date text, and gives no value for null, empty text or
// another form, so that a restore goes on without the date.
std::optional<Instant> instantOf(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    if (auto t = timestampOf(*value)) return t;
    if (value->is_string()) {
        const QString s = QString::fromStdString(value->get<std::string>());
        if (s.isEmpty()) return std::nullopt;
        const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (dt.isValid()) return Instant::fromDateTime(dt);
    }
    return std::nullopt;
}
}  // namespace

std::shared_ptr<DocumentStore> DbService::store() {
    // Asked for at first use and kept from then on; later calls return the same store.
    if (!store_) store_ = firebaseServicePod().firestoreInstance();
    return store_;
}

QString DbService::deviceId() {
    if (!deviceId_) {
        const auto id = vendorIdSourcePod().vendorId();
        if (!id || id->isEmpty()) log_.error(QStringLiteral("deviceId is null, will try next time"));
        deviceId_ = id.value_or(QString());
    }
    return *deviceId_;
}

// The id is added once: a list that holds it comes back unchanged, and the empty list from
// createUser() becomes a list of this device alone.
QStringList DbService::updateDevices(QStringList devices) {
    const QString id = deviceId();
    if (!devices.contains(id)) devices.append(id);
    return devices;
}

// --- creation and restore -----------------------------------------------------------------------

QCoro::Task<void> DbService::createUser(UserDocumentProfile profile) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    // The document written is the signed-in user's; `profile` supplies the session count and
    // onboarding step, and its uid appears in the log line alone.
    const auto user = signedInUser();
    if (!user) co_return;
    // Checked before anything is written, because the id names the document; here a bad id throws
    // to the caller.
    cloud_files::requireSinglePathSegment(user->uid, "a user id");
    const QString displayName = user->displayName.value_or(QString());
    const QStringList words = displayName.split(QLatin1Char(' '));
    // One instant serves all three time fields below, so a new document shows equal creation,
    // login and update times. The clock stands in when the account has no creation time.
    const Instant created = user->creationTime.value_or(clockPod().now());

    Json record = Json::object();
    record["uid"] = key(user->uid);
    record["email"] = key(user->email.value_or(QString()));
    Json devices = Json::array();
    for (const auto& d : updateDevices({})) devices.push_back(key(d));
    record["devices"] = std::move(devices);
    record["displayName"] = key(displayName);
    record["firstName"] = key(words.value(0));
    // "A B C" gives firstName "A" and lastName "B"; the rest stays in displayName alone. An empty
    // name still splits into one empty word, so firstName is "" and lastName is left out.
    if (words.size() > 1) record["lastName"] = key(words[1]);
    record["swipeSessionsCount"] = profile.swipeSessionsCount;
    // The first provider counts; an account without one is recorded as "anonymous".
    record["provider"] = key(user->providerIds.isEmpty() ? QStringLiteral("anonymous") : user->providerIds.first());
    record["platform"] = "ios";
    record["createdAt"] = documentTimestamp(created);
    record["lastLoginAt"] = documentTimestamp(created);
    record["updatedAt"] = documentTimestamp(created);
    // Without a step the field is left out, so the merge keeps one that is already stored.
    if (profile.onboardingStep) record["onboardingStep"] = key(*profile.onboardingStep);

    const std::shared_ptr<DocumentStore> documents = store();
    // Merging keeps fields of an existing document that the record does not name, but overwrites
    // those it does.
    co_await documents->set(kUsers, user->uid, std::move(record), true);
    log_.info(QStringLiteral("User for ") + profile.uid + QStringLiteral(" created."));
}

QCoro::Task<std::optional<RestoredUserData>> DbService::restoreUserData(UserDocumentProfile profile) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    if (profile.uid.isEmpty()) co_return std::nullopt;
    cloud_files::requireSinglePathSegment(profile.uid, "a user id");
    const std::shared_ptr<DocumentStore> documents = store();
    const auto doc = co_await documents->get(kUsers, profile.uid);
    if (!doc) {
        // Creation runs unattended: the caller gets "nothing to restore" without waiting for the
        // write, and a failure is logged by startDetached() instead of reaching it.
        cloud_support::startDetached(createUser(profile), log_, QStringLiteral("Creating the user document failed"));
        co_return std::nullopt;
    }
    // Each field is taken only in its expected type; a wrong or missing one keeps the default in
    // RestoredUserData.
    RestoredUserData out;
    out.lastReviewRequestDate = instantOf(json::member(*doc, "lastReviewRequestDate"));
    // Any JSON number is accepted, and a fraction is cut: 12.7 is read as 12.
    if (const Json* count = json::member(*doc, "swipeSessionsCount"); count && count->is_number())
        out.swipeSessionsCount = count->get<std::int64_t>();
    if (const Json* debug = json::member(*doc, "debug"); debug && debug->is_boolean()) out.showDebugFeatures = debug->get<bool>();
    if (const Json* hour = json::member(*doc, "notificationTime"); hour && hour->is_number())
        out.notificationTime = hour->get<std::int64_t>();
    co_return out;
}

// --- field update ---------------------------------------------------------------------------------

QCoro::Task<void> DbService::setProfileField(std::vector<std::pair<QString, Json>> fields) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    QStringList names;
    for (const auto& [name, value] : fields) names.append(name);
    // Shared start of the log lines, for two fields "Failed to set missedWord,
    // missedWordTranslation". The names are collected while `fields` is still whole.
    const QString prefix = QStringLiteral("Failed to set ") + names.join(QStringLiteral(", "));

    const auto user = signedInUser();
    if (!user) {
        log_.error(prefix + QStringLiteral("; no user found"));
        co_return;
    }
    if (!cloud_files::isSinglePathSegment(user->uid)) {
        // A user id that is no single path segment names no document.
        log_.error(prefix + QStringLiteral("; user ") + user->uid);
        // A return, not a throw as in createUser(): callers go on after the logged line.
        co_return;
    }
    const QString appVersion = packageInfoSourcePod().packageInfo().version;
    const QString timeZone = deviceContextSourcePod().timeZoneName();

    const std::shared_ptr<DocumentStore> documents = store();
    // This read and the creation stand outside the try below, so their failures reach the caller;
    // a failed merge is logged and ends here.
    if (!co_await documents->get(kUsers, user->uid)) {
        log_.info(prefix + QString::fromUtf8("; creating missing user ") + user->uid);
        UserDocumentProfile empty;
        empty.uid = user->uid;
        // Awaited, not detached: the full record must be there before the merge, or its values
        // could overwrite the fields set below. With a session count of 5 to store, a late
        // creation would put the default count over the 5.
        co_await createUser(std::move(empty));
    }

    Json values = Json::object();
    for (auto& [name, value] : fields) values[key(name)] = std::move(value);
    // Email and provider are sent only when known; a merge without them leaves the stored ones
    // alone.
    if (user->email && !user->email->isEmpty()) values["email"] = key(*user->email);
    if (!user->providerIds.isEmpty()) values["provider"] = key(user->providerIds.first());
    // These stamps follow the caller's fields, so on equal names the stamp wins.
    values["uid"] = key(user->uid);
    values["updatedAt"] = documentTimestamp(clockPod().now());
    values["appVersion"] = key(appVersion);
    values["timeZone"] = key(timeZone);

    try {
        co_await documents->set(kUsers, user->uid, std::move(values), true);
    } catch (const std::exception& e) {
        log_.error(prefix + QStringLiteral("; user ") + user->uid, e, cloud_support::currentStackTrace());
    }
}

QCoro::Task<void> DbService::updateLastLoginAt() {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    auto setting = setProfileField(field("lastLoginAt", documentTimestamp(clockPod().now())));
    co_await std::move(setting);
}

QCoro::Task<void> DbService::updateProfileOnboardingStep(std::optional<QString> stepName) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    const bool over = !stepName || *stepName == kFinalRedirectionStep;
    Json value;  // null once onboarding is over
    if (!over) value = text(*stepName);
    // The null is sent as a value, so it replaces the stored step; leaving the field out would
    // keep the old one.
    auto setting = setProfileField(field("onboardingStep", std::move(value)));
    co_await std::move(setting);
}

QCoro::Task<void> DbService::setLastReviewRequestDate(Instant date) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    auto setting = setProfileField(field("lastReviewRequestDate", documentTimestamp(date)));
    co_await std::move(setting);
}

QCoro::Task<void> DbService::updateSwipeSessionsCount(std::int64_t count) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    auto setting = setProfileField(field("swipeSessionsCount", Json(count)));
    co_await std::move(setting);
}

QCoro::Task<void> DbService::saveLastSwipeSessionDate() {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    auto setting = setProfileField(field("lastSwipeSessionDate", documentTimestamp(clockPod().now())));
    co_await std::move(setting);
    // The date is handled first in both cases; the server-side push is asked for only when local
    // reminders are off.
    if (remoteConfigPod().areLocalRemindersEnabled()) co_return;
    try {
        co_await cloudFunctionsServicePod().scheduleRevivalPushIfNeeded();
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to call revival push function"), e);
    }
}

QCoro::Task<void> DbService::saveMissedWord(QString word, QString translation) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    Fields fields = field("missedWord", text(word));
    // Both fields go in one call, so word and translation are stored by the same write and cannot
    // get out of step.
    fields.emplace_back(QString::fromUtf8("missedWordTranslation"), text(translation));
    co_await setProfileField(std::move(fields));
    log_.info(QStringLiteral("Saved missed word and translation"));
}

QCoro::Task<void> DbService::updateNotificationPermission(bool allowed) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    std::optional<bool> stored;
    if (const auto user = signedInUser()) {
        try {
            const std::shared_ptr<DocumentStore> documents = store();
            if (const auto doc = co_await documents->get(kUsers, user->uid)) {
                if (const Json* v = json::member(*doc, "notificationPermission"); v && v->is_boolean()) stored = v->get<bool>();
            }
        } catch (const std::exception&) {
            // Unreadable: written again below.
        }
    }
    // An empty optional equals neither true nor false, so an unknown state is written. Stored
    // false and `allowed` false return here, which saves the write.
    if (stored == allowed) co_return;
    auto setting = setProfileField(field("notificationPermission", Json(allowed)));
    co_await std::move(setting);
}

QCoro::Task<void> DbService::saveNotificationTime(std::int64_t hour) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    // Stores the hour in the document alone; updateNotificationTime() is the one that calls the
    // cloud function, and neither calls the other.
    auto setting = setProfileField(field("notificationTime", Json(hour)));
    co_await std::move(setting);
}

QCoro::Task<void> DbService::updateNotificationTime(std::int64_t newHour, std::optional<std::int64_t> previousHour) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    const auto user = signedInUser();
    if (!user) {
        log_.error(QStringLiteral("Cannot update notification time — user not logged in"));
        co_return;
    }
    try {
        const Json result = co_await cloudFunctionsServicePod().updateNotificationTime(newHour, previousHour, user->uid);
        log_.info(QStringLiteral("Notification time update result: ") + QString::fromStdString(result.dump()));
        // A result that is no object gives an empty status; then, as with a status not named
        // below, the line above is the only one logged.
        const QString status = result.is_object() ? json::stringOr(result, "status", QString()) : QString();
        if (status == QLatin1String("skipped"))
            log_.info(QStringLiteral("Task not scheduled — ") + json::stringOr(result, "reason", QString()));
        else if (status == QLatin1String("duplicate"))
            log_.info(QStringLiteral("Task already exists for this time"));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error updating notification time with task"), e);
    }
}

QCoro::Task<void> DbService::saveTimeZone(QString timeZone) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    auto setting = setProfileField(field("timeZone", text(timeZone)));
    co_await std::move(setting);
    log_.info(QStringLiteral("Saved new timeZone for current user. timeZone: ") + timeZone);
}

// --- push tokens and notification logs --------------------------------------------------------------

QCoro::Task<bool> DbService::isFcmTokenSaved(const CloudUser& user, const QString& token) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    const std::shared_ptr<DocumentStore> documents = store();
    const auto doc = co_await documents->get(kUsers, user.uid);
    if (!doc || doc->empty()) {
        log_.debug(QStringLiteral("User document is empty."));
        co_return false;
    }
    bool saved = false;
    // A missing or non-array "fcm_tokens" also counts as not saved, so the caller tries the
    // update.
    if (const Json* tokens = json::member(*doc, "fcm_tokens"); tokens && tokens->is_array())
        saved = std::find(tokens->begin(), tokens->end(), Json(key(token))) != tokens->end();
    log_.debug((saved ? QStringLiteral("Token already saved for user ") : QStringLiteral("Token not saved or changed for user ")) +
               user.uid + QLatin1Char('.'));
    co_return saved;
}

QCoro::Task<void> DbService::saveFcmToken(QString token) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    const auto user = signedInUser();
    if (!user) co_return;
    try {
        // Inside the try, so a bad user id is logged here rather than thrown.
        cloud_files::requireSinglePathSegment(user->uid, "a user id");
        // Stops when the token is already listed, which saves the write. A failed read throws into
        // the handler, and no update is tried.
        if (co_await isFcmTokenSaved(*user, token)) co_return;
        // An update, not a merge: a missing document makes it fail.
        std::vector<FieldChange> changes{FieldChange::arrayUnion(QString::fromUtf8("fcm_tokens"), Json::array({key(token)}))};
        const std::shared_ptr<DocumentStore> documents = store();
        co_await documents->update(kUsers, user->uid, std::move(changes));
        log_.debug(QStringLiteral("FCM token saved for user ") + user->uid);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to save FCM token for user ") + user->uid, e);
    }
}

QCoro::Task<void> DbService::deleteFcmTokenFromList(QString token) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    const auto user = signedInUser();
    if (!user) co_return;
    try {
        cloud_files::requireSinglePathSegment(user->uid, "a user id");
        // No read comes first: removing an array value that is not there changes nothing.
        std::vector<FieldChange> changes{FieldChange::arrayRemove(QString::fromUtf8("fcm_tokens"), Json::array({key(token)}))};
        const std::shared_ptr<DocumentStore> documents = store();
        co_await documents->update(kUsers, user->uid, std::move(changes));
        log_.debug(QStringLiteral("FCM token removed from the list for user ") + user->uid);
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Error removing FCM token for user ") + user->uid, e);
    }
}

QCoro::Task<void> DbService::markNotificationAsOpened(QString logId) {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    // Signing in is a condition only; the document is named by `logId`, not by the user.
    if (!signedInUser()) {
        log_.info(QStringLiteral("User not authenticated, skipping log update"));
        co_return;
    }
    try {
        // The id comes with a push message: it must name one document of the collection.
        cloud_files::requireSinglePathSegment(logId, "a notification log id");
        std::vector<FieldChange> changes{FieldChange::set(QString::fromUtf8("opened"), Json(true))};
        const std::shared_ptr<DocumentStore> documents = store();
        co_await documents->update(kNotificationLogs, logId, std::move(changes));
    } catch (const std::exception& e) {
        log_.error(QStringLiteral("Failed to update notification log (logId: ") + logId + QLatin1Char(')'), e);
    }
}

QCoro::Task<void> DbService::deleteUserData() {
    const auto keep = weak_from_this().lock();  // this service outlives the step
    const auto user = signedInUser();
    if (!user) co_return;
    cloud_files::requireSinglePathSegment(user->uid, "a user id");
    const std::shared_ptr<DocumentStore> documents = store();
    // No handler here, unlike in the token methods: a failed removal reaches the caller, who must
    // know that the data may still be there.
    co_await documents->remove(kUsers, user->uid);
}

}  // namespace tavirol
