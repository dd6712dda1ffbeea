/*
 * Defines the shared SystemChrome pod that the header declares extern.
 */
#include "platform/system_chrome.h"

namespace tavirol {

const Pod<SystemChrome> systemChromePod;

}  // namespace tavirol
