/*
 * Defines the pod through which callers reach the TrackingStatusSource.
 */
#include "platform/tracking_status.h"

namespace tavirol {

const Pod<TrackingStatusSource> trackingStatusSourcePod;

}  // namespace tavirol
