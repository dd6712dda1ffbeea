/*
 * Resolves the tracking consent status and passes the resulting yes or no to two consumers. A
 * reading asks the system for its present permission; a request reads first and asks for
 * authorization when the status is still undetermined. Calls that overlap a running request wait
 * for requestFinished and share its answer, with requesting_ telling them that one is running.
 * last_ holds the latest status read, requested or applied.
 */
#include "services/tracking_consent/tracking_consent_coordinator.h"

#include "services/firebase/cloud_support.h"
#include "services/logger/logger_service.h"

#include <QCoroSignal>
#include <cstdio>

namespace tavirol {

const Pod<TrackingConsentCoordinator> trackingConsentCoordinatorPod([] { return std::make_shared<TrackingConsentCoordinator>(); });

QString toString(TrackingConsentStatus status) {
    switch (status) {
        case TrackingConsentStatus::notDetermined: return QStringLiteral("notDetermined");
        case TrackingConsentStatus::restricted: return QStringLiteral("restricted");
        case TrackingConsentStatus::denied: return QStringLiteral("denied");
        case TrackingConsentStatus::authorized: return QStringLiteral("authorized");
        case TrackingConsentStatus::notSupported: return QStringLiteral("notSupported");
    }
    return {};
}

// notSupported counts as allowed along with authorized. An undetermined status does not, so
// tracking stays off while the question is unanswered or a reading has failed.
bool isTrackingAllowed(TrackingConsentStatus status) {
    return status == TrackingConsentStatus::authorized || status == TrackingConsentStatus::notSupported;
}

// A plain denied becomes notDetermined, which lets runRequest still ask; only permanentlyDenied
// becomes a final denied. An empty result means that the permission says nothing usable, and
// readSystemStatus treats that as a failure.
std::optional<TrackingConsentStatus> fromPermissionStatus(TrackingPermission permission) {
    switch (permission) {
        case TrackingPermission::granted: return TrackingConsentStatus::authorized;
        case TrackingPermission::restricted: return TrackingConsentStatus::restricted;
        case TrackingPermission::permanentlyDenied: return TrackingConsentStatus::denied;
        case TrackingPermission::denied: return TrackingConsentStatus::notDetermined;
        case TrackingPermission::limited:
        case TrackingPermission::provisional: return TrackingConsentStatus::restricted;
        case TrackingPermission::notSupported: return TrackingConsentStatus::notSupported;
        case TrackingPermission::unknown: return std::nullopt;
    }
    return std::nullopt;
}

TrackingConsentStatus fromAuthorization(TrackingAuthorization answer) {
    switch (answer) {
        case TrackingAuthorization::notDetermined: return TrackingConsentStatus::notDetermined;
        case TrackingAuthorization::restricted: return TrackingConsentStatus::restricted;
        case TrackingAuthorization::denied: return TrackingConsentStatus::denied;
        case TrackingAuthorization::authorized: return TrackingConsentStatus::authorized;
        case TrackingAuthorization::notSupported: return TrackingConsentStatus::notSupported;
    }
    // Reached only by a value outside the enumerators; it falls back to a status that does not
    // allow tracking.
    return TrackingConsentStatus::notDetermined;
}

namespace {
// A console diagnostic (not the log file), as the reading's failures are reported.
void diagnose(const char* what, const std::exception* e) {
    std::fprintf(stderr, "%s%s\n%s\n", what, e ? e->what() : "unknown", cloud_support::currentStackTrace().toLocal8Bit().constData());
}
}  // namespace

QCoro::Task<TrackingConsentStatus> TrackingConsentCoordinator::readSystemStatus() {
    std::optional<TrackingConsentStatus> status;
    try {
        auto t = trackingStatusSourcePod().permissionStatus();
        status = fromPermissionStatus(co_await t);
        // An empty status must not get past this point, because the co_return below dereferences
        // it.
        if (!status) throw AppError("no tracking status");
    } catch (const std::exception& e) {
        diagnose("Failed to read ATT consent status: ", &e);
        status = TrackingConsentStatus::notDetermined;
    }
    last_ = status;
    co_return *status;
}

QCoro::Task<TrackingConsentStatus> TrackingConsentCoordinator::readCurrentStatus() {
    // During a request the system's status may be about to change, so the caller gets the
    // request's answer instead of a reading of its own.
    if (requesting_) {
        const auto result = co_await qCoro(this, &TrackingConsentCoordinator::requestFinished);
        co_return result;
    }
    co_return co_await readSystemStatus();
}

QCoro::Task<TrackingConsentStatus> TrackingConsentCoordinator::runRequest() {
    TrackingConsentStatus status = TrackingConsentStatus::notDetermined;
    try {
        status = co_await readSystemStatus();
        // A status that is already settled is returned without asking. readSystemStatus reports
        // its own failures as notDetermined, so a failed reading leads to a request too.
        if (status == TrackingConsentStatus::notDetermined) {
            auto t = trackingStatusSourcePod().requestAuthorization();
            status = fromAuthorization(co_await t);
        }
    } catch (const std::exception& e) {
        diagnose("Failed to resolve ATT consent status: ", &e);
        status = TrackingConsentStatus::notDetermined;
    }
    last_ = status;
    co_return status;
}

QCoro::Task<TrackingConsentStatus> TrackingConsentCoordinator::requestIfNeeded() {
    if (requesting_) {
        const auto result = co_await qCoro(this, &TrackingConsentCoordinator::requestFinished);
        co_return result;
    }
    // Set before the first co_await, so that a caller arriving while this one is suspended joins
    // it instead of starting a second request.
    requesting_ = true;
    const TrackingConsentStatus status = co_await runRequest();
    // Cleared before the signal: a waiter resumed by it may call in again, and with the flag still
    // set it would wait for a signal that has already gone out.
    requesting_ = false;
    emit requestFinished(status);
    co_return status;
}

QCoro::Task<void> TrackingConsentCoordinator::apply(TrackingConsentStatus status, Consumer linkAttribution,
                                                    Consumer socialNetwork) {
    last_ = status;
    const bool allowed = isTrackingAllowed(status);
    // Link attribution is started without being awaited, so it does not hold up the social network
    // consumer. That one is awaited, and an exception from it reaches the caller of apply. An
    // empty consumer is skipped.
    if (linkAttribution)
        cloud_support::startDetached(linkAttribution(allowed), DevLogger(QStringLiteral("tracking_consent")),
                                     QStringLiteral("Applying tracking consent to link attribution failed"));
    if (socialNetwork) {
        auto t = socialNetwork(allowed);
        co_await t;
    }
}

// Does not ask for authorization itself, though it waits for a request that is already running.
QCoro::Task<void> TrackingConsentCoordinator::applyCurrentStatus(Consumer linkAttribution, Consumer socialNetwork) {
    const TrackingConsentStatus status = co_await readCurrentStatus();
    auto t = apply(status, std::move(linkAttribution), std::move(socialNetwork));
    co_await t;
}

// For example, a denied permission reads as notDetermined, the request then answers authorized,
// and both consumers receive true.
QCoro::Task<void> TrackingConsentCoordinator::requestIfNeededAndApply(Consumer linkAttribution, Consumer socialNetwork) {
    const TrackingConsentStatus status = co_await requestIfNeeded();
    auto t = apply(status, std::move(linkAttribution), std::move(socialNetwork));
    co_await t;
}

}  // namespace tavirol
