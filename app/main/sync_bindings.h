#pragma once
// The user-data sync engine: its owners in upper layers (the interface language) bound
// behind its narrow interfaces, and the engine kept alive once initialisation finished.
namespace tavirol {

void bindSyncServices();

}  // namespace tavirol
