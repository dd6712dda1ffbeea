#pragma once
// The listening player's platform side: the system media controls (MPRIS on the session
// bus, nothing without one) and the player's reset at log-out. Bound in the composition root.
namespace tavirol {

void bindListeningPlayerServices();

}  // namespace tavirol
