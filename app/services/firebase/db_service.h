#pragma once
// DbService: the signed-in user's document in the cloud document store ("users/<uid>") and
// the opened mark of push notifications ("notificationLogs"). Every operation acts for the
// user the cloud identity says is signed in. Writes other than the push-token changes and
// the deletion are merges. The field names and their values are fixed here.
//
// The local profile is a record of a higher layer: its owner passes the few values the
// document needs (UserDocumentProfile) and applies what a restore reads (RestoredUserData).
#include "api/client_environment.h"
#include "base/di/pod.h"
#include "base/time/instant.h"
#include <memory>
#include "platform/cloud_identity.h"
#include "platform/document_store.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

// What the user document takes from the local profile.
struct UserDocumentProfile {
    QString uid;
    std::int64_t swipeSessionsCount = 0;
    // The current onboarding step's name; nothing once onboarding is over.
    std::optional<QString> onboardingStep;
};

// What a restore reads back into the local profile.
struct RestoredUserData {
    std::optional<Instant> lastReviewRequestDate;
    std::int64_t swipeSessionsCount = 0;
    bool showDebugFeatures = false;
    std::optional<std::int64_t> notificationTime;
    bool operator==(const RestoredUserData&) const = default;
};

// Each step keeps the service alive while it runs (`weak_from_this`): an answer of the
// backend that arrives after the provider was reset resumes a live service, never a freed one.
class DbService : public std::enable_shared_from_this<DbService> {
public:
    static inline const QString kUsers = QStringLiteral("users");
    static inline const QString kNotificationLogs = QStringLiteral("notificationLogs");
    // The onboarding step after which the document stores no step.
    static inline const QString kFinalRedirectionStep = QStringLiteral("finalRedirection");

    // This device's identifier, computed once per process (empty when the platform gives none).
    QString deviceId();

    QCoro::Task<void> createUser(UserDocumentProfile profile);
    // Nothing: leave the profile as it is (no uid, or no document yet: its creation started).
    QCoro::Task<std::optional<RestoredUserData>> restoreUserData(UserDocumentProfile profile);
    QCoro::Task<void> updateLastLoginAt();
    QCoro::Task<void> updateProfileOnboardingStep(std::optional<QString> stepName);
    QCoro::Task<void> setLastReviewRequestDate(Instant date);
    QCoro::Task<void> updateSwipeSessionsCount(std::int64_t count);
    QCoro::Task<void> saveLastSwipeSessionDate();
    QCoro::Task<void> saveMissedWord(QString word, QString translation);
    QCoro::Task<void> updateNotificationPermission(bool allowed);
    QCoro::Task<void> saveNotificationTime(std::int64_t hour);
    QCoro::Task<void> updateNotificationTime(std::int64_t newHour, std::optional<std::int64_t> previousHour);
    QCoro::Task<void> saveTimeZone(QString timeZone);
    QCoro::Task<void> saveFcmToken(QString token);
    QCoro::Task<void> deleteFcmTokenFromList(QString token);
    QCoro::Task<void> markNotificationAsOpened(QString logId);
    QCoro::Task<void> deleteUserData();
    QStringList updateDevices(QStringList devices);

    // The field update: merges the pairs and the refreshed fields (creating a missing
    // document first); logs its failures.
    QCoro::Task<void> setProfileField(std::vector<std::pair<QString, Json>> fields);

private:
    std::shared_ptr<DocumentStore> store();
    QCoro::Task<bool> isFcmTokenSaved(const CloudUser& user, const QString& token);

    DevLogger log_{QStringLiteral("db_service")};
    std::shared_ptr<DocumentStore> store_;
    std::optional<QString> deviceId_;
};

extern const Pod<DbService> dbServicePod;

// The device header of the backend clients, served by DbService.deviceId.
class DbServiceDeviceIdSource final : public DeviceIdSource {
public:
    QCoro::Task<QString> deviceId() override;
};

}  // namespace tavirol
