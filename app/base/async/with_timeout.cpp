#include "base/async/with_timeout.h"
