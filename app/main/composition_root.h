#pragma once
// The composition root: the one place that chooses which implementation serves each
// provider and wires the services together, before anything else of App runs.
#include "main/host_context.h"

namespace tavirol {

// Binds every provider to its desktop implementation. Called once by the entry point,
// before the first log line.
void composeServices(const HostContext& context);

}  // namespace tavirol
