/*
 * Defines the shared handle through which the launch splash is reached.
 */
#include "platform/launch_splash.h"

namespace tavirol {

const Pod<LaunchSplash> launchSplashPod;

}  // namespace tavirol
