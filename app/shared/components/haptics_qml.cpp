#include "shared/components/haptics_qml.h"

#include "shared/helpers/app_haptics.h"

namespace tavirol {

// The tasks run on by themselves; QML does not wait for them.
void AppHapticsQml::lightImpact() const { appHapticsPod().lightImpact(); }
void AppHapticsQml::mediumImpact() const { appHapticsPod().mediumImpact(); }
void AppHapticsQml::heavyImpact() const { appHapticsPod().heavyImpact(); }
void AppHapticsQml::selectionClick() const { appHapticsPod().selectionClick(); }
void AppHapticsQml::error() const { appHapticsPod().error(); }

}  // namespace tavirol
