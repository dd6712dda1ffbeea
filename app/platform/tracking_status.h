#pragma once
// The system's tracking authorisation: its permission status, and the prompt (asked
// through the link-attribution service on a phone). The desktop has no such permission:
// it reports "not supported" and shows no prompt.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>

namespace tavirol {

enum class TrackingPermission { granted, restricted, permanentlyDenied, denied, limited, provisional, notSupported, unknown };
// The prompt's answer.
enum class TrackingAuthorization { notDetermined, restricted, denied, authorized, notSupported };

class TrackingStatusSource {
public:
    virtual ~TrackingStatusSource() = default;
    virtual QCoro::Task<TrackingPermission> permissionStatus() = 0;
    // Shows the system prompt.
    virtual QCoro::Task<TrackingAuthorization> requestAuthorization() = 0;
};

class DesktopTrackingStatusSource final : public TrackingStatusSource {
public:
    QCoro::Task<TrackingPermission> permissionStatus() override { co_return TrackingPermission::notSupported; }
    QCoro::Task<TrackingAuthorization> requestAuthorization() override { co_return TrackingAuthorization::notSupported; }
};

extern const Pod<TrackingStatusSource> trackingStatusSourcePod;

}  // namespace tavirol
