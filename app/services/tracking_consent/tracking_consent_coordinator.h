#pragma once
// TrackingConsentCoordinator: reads the system's tracking authorisation (the application
// keeps no consent of its own), has the prompt shown only while unanswered, and applies the
// answer to the link-attribution and social-network services. Tracking is allowed for
// "authorized" and "notSupported" only.
#include "base/di/pod.h"
#include "platform/tracking_status.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

enum class TrackingConsentStatus { notDetermined, restricted, denied, authorized, notSupported };
QString toString(TrackingConsentStatus status);
bool isTrackingAllowed(TrackingConsentStatus status);
// The system permission's reading; nothing for a status that maps to none.
std::optional<TrackingConsentStatus> fromPermissionStatus(TrackingPermission permission);
TrackingConsentStatus fromAuthorization(TrackingAuthorization answer);

class TrackingConsentCoordinator : public QObject {
    Q_OBJECT
public:
    // Each consumer takes the allowed flag.
    using Consumer = std::function<QCoro::Task<void>(bool allowed)>;

    QCoro::Task<TrackingConsentStatus> readCurrentStatus();
    QCoro::Task<TrackingConsentStatus> requestIfNeeded();
    // The link-attribution consumer is started without waiting; the social network's awaited.
    QCoro::Task<void> apply(TrackingConsentStatus status, Consumer linkAttribution, Consumer socialNetwork);
    QCoro::Task<void> applyCurrentStatus(Consumer linkAttribution, Consumer socialNetwork);
    QCoro::Task<void> requestIfNeededAndApply(Consumer linkAttribution, Consumer socialNetwork);

    std::optional<TrackingConsentStatus> lastStatus() const { return last_; }

signals:
    void requestFinished(tavirol::TrackingConsentStatus status);

private:
    QCoro::Task<TrackingConsentStatus> readSystemStatus();
    QCoro::Task<TrackingConsentStatus> runRequest();

    bool requesting_ = false;
    std::optional<TrackingConsentStatus> requestResult_;
    std::optional<TrackingConsentStatus> last_;
};

extern const Pod<TrackingConsentCoordinator> trackingConsentCoordinatorPod;

}  // namespace tavirol
