#include "platform/haptics.h"

namespace tavirol {

const Pod<Haptics> hapticsPod;

}  // namespace tavirol
