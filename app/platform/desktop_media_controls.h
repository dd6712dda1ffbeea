#pragma once
// The desktop's system media controls, chosen when they are made: MPRIS on the session bus
// (MprisMediaControls), NoMediaControls without a bus.
#include "platform/media_controls.h"

#include <memory>

namespace tavirol {

std::shared_ptr<MediaControls> makeDesktopMediaControls();

}  // namespace tavirol
