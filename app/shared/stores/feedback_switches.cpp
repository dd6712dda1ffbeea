/*
 * Defines two independent switches, each created on by its own pod's factory.
 */
#include "shared/stores/feedback_switches.h"

namespace tavirol {

const Pod<SwitchStore> soundEffectsOnPod([] { return std::make_shared<SwitchStore>(true); });
const Pod<SwitchStore> vibrationOnPod([] { return std::make_shared<SwitchStore>(true); });

}  // namespace tavirol
