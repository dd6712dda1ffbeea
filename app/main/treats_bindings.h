#pragma once
// The remote configuration as this host delivers it, and the treats engine's seams. Bound in
// the composition root.
namespace tavirol {

// The remote-configuration source: the values the host publishes with its assets
// ("remote_config.json", which switches the treats on), each overridden by the user's own
// "remote_config.json" in the application-support folder.
void bindRemoteConfigSource();

// The end of a lesson reports to the treats engine.
void bindTreatsServices();

}  // namespace tavirol
