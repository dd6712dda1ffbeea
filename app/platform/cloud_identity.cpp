/*
 * Defines the pod through which the cloud identity is reached.
 */
#include "platform/cloud_identity.h"

namespace tavirol {

const Pod<CloudIdentity> cloudIdentityPod;

}  // namespace tavirol
