#include "platform/push_messaging.h"

#include "platform/key_value_store.h"

namespace tavirol {

const Pod<PushMessaging> pushMessagingPod;

QCoro::Task<PushAuthorizationStatus> DesktopPushMessaging::requestPermission() {
    // The desktop has no system prompt: asking grants it, and the grant is kept.
    keyValueStorePod().setBool(kPermissionKey, true);
    co_return PushAuthorizationStatus::authorized;
}

QCoro::Task<PushAuthorizationStatus> DesktopPushMessaging::authorizationStatus() {
    co_return keyValueStorePod().getBool(kPermissionKey).value_or(false) ? PushAuthorizationStatus::authorized
                                                                         : PushAuthorizationStatus::notDetermined;
}

}  // namespace tavirol
